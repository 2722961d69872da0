#pragma once

#include "ui_kit/layout/list_row.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/models/user.h"

#include <QString>

#include <memory>

namespace velmaro {

class UsersListProvider;

// The Italian label of a refusal reason ("Accessi giornalieri esauriti").
QString label(EntryRejectionReason reason);

// One passage at the gate: a green or red bar, the member's avatar (or the
// time, when the member is not in the loaded list), name and date, and on
// the right the refusal reasons and the member's public note.
class EntryListTile : public uikit::ListRow {
    Q_OBJECT
public:
    // The member is the first one of the list with the entry's member id,
    // looked up now. With disableOpening a tap does nothing (the member sheet
    // lists its own member's entries).
    EntryListTile(const Entry &entry, const UsersListProvider &users, bool disableOpening,
                  QWidget *parent = nullptr);

    const Entry &entry() const { return _entry; }
    // Null when the member is not in the list.
    const std::shared_ptr<User> &user() const { return _user; }

    // The reasons' labels joined by ", "; empty without reasons.
    QString reasonsText() const;
    // The public note as shown (cut to 80 characters); empty without one.
    QString noteText() const;

    // The first 80 characters followed by "..." when the note is longer.
    static QString shortNote(const QString &note);
    static constexpr int noteLength = 80;
    // Every tile has this height, so long lists can be built lazily.
    static constexpr int rowHeight = 72;

signals:
    // A tap on a row whose member was found, with opening allowed: the
    // member sheet opens for that member.
    void userSheetRequested(std::shared_ptr<User> user);

private:
    Entry _entry;
    std::shared_ptr<User> _user;
};

} // namespace velmaro
