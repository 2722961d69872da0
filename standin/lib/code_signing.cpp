#include "standin/lib/code_signing.h"

#include "velmaro_core/util/errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

namespace standin {

namespace {
void runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw velmaro::Exception(program + QStringLiteral(" failed: ") +
                                 QString::fromLocal8Bit(process.readAll()));
}

// Little-endian writes into a byte array.
template <typename T> void put(QByteArray &bytes, qsizetype at, T value) {
    qToLittleEndian(value, bytes.data() + at);
}
} // namespace

SigningIdentity CodeSigning::makeAuthority(const QString &folder, const QString &name) {
    QDir().mkpath(folder);
    const SigningIdentity id{QDir(folder).filePath(name + QStringLiteral(".pem")),
                             QDir(folder).filePath(name + QStringLiteral(".key"))};
    runTool(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650", "-subj",
             "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign", "-keyout", id.key, "-out", id.certificate});
    return id;
}

SigningIdentity CodeSigning::makeSigner(const QString &folder, const QString &name,
                                        const QString &commonName,
                                        const SigningIdentity &authority) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    const SigningIdentity id{dir.filePath(name + QStringLiteral(".pem")),
                             dir.filePath(name + QStringLiteral(".key"))};
    const QString extensions = dir.filePath(name + QStringLiteral(".ext"));
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly))
        throw velmaro::Exception(QStringLiteral("cannot write ") + extensions);
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=codeSigning\n");
    ext.close();
    const QString subject = QStringLiteral("/C=IT/O=Test/CN=") + commonName;
    if (authority.certificate.isEmpty()) {
        runTool(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "365", "-subj", subject,
                 "-addext", "extendedKeyUsage=codeSigning", "-keyout", id.key, "-out",
                 id.certificate});
        return id;
    }
    const QString request = dir.filePath(name + QStringLiteral(".csr"));
    runTool(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", subject,
                                        "-keyout", id.key, "-out", request});
    runTool(QStringLiteral("openssl"),
            {"x509", "-req", "-in", request, "-CA", authority.certificate, "-CAkey", authority.key,
             "-CAcreateserial", "-days", "365", "-extfile", extensions, "-out", id.certificate});
    return id;
}

void CodeSigning::sign(const QString &input, const QString &output, const SigningIdentity &signer) {
    QFile::remove(output);
    runTool(QStringLiteral("osslsigncode"), {"sign", "-certs", signer.certificate, "-key",
                                             signer.key, "-in", input, "-out", output});
}

QByteArray CodeSigning::minimalExecutable(const QByteArray &marker) {
    // PE32+ for x64: DOS header, "PE\0\0", file header, optional header with
    // 16 data directories, one section table entry, all in the first 0x200
    // bytes; the section fills the next 0x200.
    QByteArray pe(0x400, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    put<quint32>(pe, 0x3c, 0x40);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const qsizetype file = 0x44;
    put<quint16>(pe, file + 0, 0x8664); // machine: x64
    put<quint16>(pe, file + 2, 1);      // one section
    put<quint16>(pe, file + 16, 0xf0);  // size of the optional header
    put<quint16>(pe, file + 18, 0x22);  // executable, large addresses
    const qsizetype opt = file + 20;
    put<quint16>(pe, opt + 0, 0x20b);   // PE32+
    put<quint32>(pe, opt + 4, 0x200);   // size of code
    put<quint32>(pe, opt + 16, 0x1000); // entry point
    put<quint32>(pe, opt + 20, 0x1000); // base of code
    put<quint64>(pe, opt + 24, 0x140000000ull);
    put<quint32>(pe, opt + 32, 0x1000); // section alignment
    put<quint32>(pe, opt + 36, 0x200);  // file alignment
    put<quint16>(pe, opt + 40, 6);      // operating system version
    put<quint16>(pe, opt + 48, 6);      // subsystem version
    put<quint32>(pe, opt + 56, 0x2000); // size of image
    put<quint32>(pe, opt + 60, 0x200);  // size of headers
    put<quint16>(pe, opt + 68, 3);      // console subsystem
    put<quint16>(pe, opt + 70, 0x8160); // DLL characteristics
    put<quint64>(pe, opt + 72, 0x100000);
    put<quint64>(pe, opt + 80, 0x1000);
    put<quint64>(pe, opt + 88, 0x100000);
    put<quint64>(pe, opt + 96, 0x1000);
    put<quint32>(pe, opt + 108, 16); // data directories
    const qsizetype section = opt + 0xf0;
    pe.replace(section, 5, QByteArray(".text"));
    put<quint32>(pe, section + 8, 0x1000);       // virtual size
    put<quint32>(pe, section + 12, 0x1000);      // virtual address
    put<quint32>(pe, section + 16, 0x200);       // size of raw data
    put<quint32>(pe, section + 20, 0x200);       // pointer to raw data
    put<quint32>(pe, section + 36, 0x60000020u); // code, execute, read
    pe[0x200] = char(0xc3);                      // ret
    pe.replace(0x201, std::min<qsizetype>(marker.size(), 0x1ff), marker.left(0x1ff));
    return pe;
}

} // namespace standin
