"""The baseline of mail_sending_bench: Python's smtplib sending the same
e-mails to the same server, each over a connection of its own with STARTTLS,
the certificate verified, and a login. Reads a count per line on stdin, sends
that many, then answers "done" on stdout."""
import smtplib
import ssl
import sys
from email.message import EmailMessage

host, port, cafile, user, password, sender = sys.argv[1:7]
context = ssl.create_default_context(cafile=cafile)

message = EmailMessage()
message["From"] = sender
message["Subject"] = "Novità di dicembre"
message.set_content("Ciao a tutti,\nla palestra resta aperta anche a Natale.\n")

for line in sys.stdin:
    for i in range(int(line)):
        del message["To"]
        message["To"] = f"socio{i}@x.it"
        with smtplib.SMTP(host, int(port)) as smtp:
            smtp.starttls(context=context)
            smtp.login(user, password)
            smtp.send_message(message)
    print("done", flush=True)
