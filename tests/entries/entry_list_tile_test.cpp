#include "tests/entries/fixtures.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/shared/entry_list_tile.h"

#include <QSet>
#include <QTest>

using namespace velmaro;
using entries_test::EntriesTest;
using entries_test::repeat;

namespace {

TEST(RejectionLabels, EveryReasonHasItsOwnLabel) {
    QSet<QString> seen;
    for (const auto reason : enumValues<EntryRejectionReason>()) {
        const QString text = label(reason);
        EXPECT_FALSE(text.isEmpty()) << enumName(reason).toStdString();
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
    }
    EXPECT_EQ(label(EntryRejectionReason::accessiGiornalieriEsauriti),
              QStringLiteral("Accessi giornalieri esauriti"));
    EXPECT_EQ(label(EntryRejectionReason::certificatoMedicoInScadenza),
              QStringLiteral("Certificato medico in scadenza"));
    EXPECT_EQ(label(EntryRejectionReason::sconosciuto), QStringLiteral("Sconosciuto"));
}

TEST(ShortNote, CutsAfterEightyCharacters) {
    const struct {
        QString note, shown;
    } cases[] = {
        {repeat("a", 80), repeat("a", 80)},
        {repeat("b", 81), repeat("b", 80) + QStringLiteral("...")},
        {QString(), QString()},
        // Characters beyond the basic plane count as one and are never split.
        {repeat("💪", 81), repeat("💪", 80) + QStringLiteral("...")},
        {repeat("è", 80) + QStringLiteral("x"), repeat("è", 80) + QStringLiteral("...")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EntryListTile::shortNote(c.note), c.shown) << c.note.toStdString();
}

class EntryListTileTest : public EntriesTest {
protected:
    Entry entry(int id) { return *local.backend.entries.find(id); }
};

TEST_F(EntryListTileTest, ShowsMemberReasonsAndNote) {
    const struct {
        int entryId;
        const char *title;
        QString reasons, note;
        bool avatar;
    } cases[] = {
        {1, "Mario Rossi", {}, repeat("a", 80), true},
        {2, "Anna De Luca", QStringLiteral("Certificato medico scaduto, Rate non saldate"),
         repeat("b", 80) + QStringLiteral("..."), true},
        // Not in the loaded list: the time in place of the avatar, no note.
        {3, "Utente non trovato", {}, {}, false},
        // Reasons show even without a note; name parts trimmed, a missing one empty.
        {4, "Luca", QStringLiteral("Abbonamento scaduto"), {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EntryListTile tile(entry(c.entryId), users, false);
        EXPECT_EQ(tile.titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(tile.reasonsText(), c.reasons);
        EXPECT_EQ(tile.noteText(), c.note);
        EXPECT_EQ(tile.findChild<UserCircleAvatar *>() != nullptr, c.avatar);
        EXPECT_EQ(tile.user() != nullptr, c.avatar);
        EXPECT_EQ(tile.height(), EntryListTile::rowHeight);
    }
    EntryListTile unknown(entry(3), users, false);
    EXPECT_EQ(unknown.subtitleLabel()->text(), QStringLiteral("15/05/2024 09:15"));
}

TEST_F(EntryListTileTest, TapOpensTheSheetOnlyForAFoundMemberWhenAllowed) {
    const struct {
        int entryId;
        bool disableOpening, opens;
    } cases[] = {{1, false, true}, {1, true, false}, {3, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entryId);
        EntryListTile tile(entry(c.entryId), users, c.disableOpening);
        tile.resize(800, EntryListTile::rowHeight);
        tile.show();
        QList<std::shared_ptr<User>> opened;
        QObject::connect(&tile, &EntryListTile::userSheetRequested,
                         [&](std::shared_ptr<User> u) { opened << u; });
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(400, 30));
        ASSERT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(opened.first()->id, 1);
        }
    }
}

} // namespace
