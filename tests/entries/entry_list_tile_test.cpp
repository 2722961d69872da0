#include "tests/entries/fixtures.h"
#include "ui_kit/layout/painted_texts.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/frame/validation_badge.h"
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

// The texts the row paints itself (the avatar's initials or the time in its
// place, the lines on the right), as drawn at the row's width.
QStringList paintedTexts(const QWidget &row) {
    QStringList out;
    for (auto *w : row.findChildren<QWidget *>())
        if (const auto *painter = dynamic_cast<const uikit::PaintsTexts *>(w))
            if (w->isVisible())
                for (const uikit::PaintedText &t : painter->paintedTexts())
                    out << t.text;
    return out;
}

// The colour in the middle of the bar at the row's start.
QColor barColour(QWidget &row) {
    auto *badge = row.findChild<ValidationBadge *>();
    if (!badge) return {};
    return badge->grab().toImage().pixelColor(badge->rect().center());
}

TEST_F(EntryListTileTest, ShowsMemberReasonsAndNote) {
    const QString mario = repeat("a", 80), anna = repeat("b", 80) + QStringLiteral("...");
    const QString annaReasons = QStringLiteral("Certificato medico scaduto, Rate non saldate");
    const struct {
        int entryId;
        const char *title;
        QString reasons, note;
        bool avatar;
        ValidationResponse bar;
        QStringList painted;
    } cases[] = {
        {1, "Mario Rossi", {}, mario, true, ValidationResponse::valid, {"MR", mario}},
        {2,
         "Anna De Luca",
         annaReasons,
         anna,
         true,
         ValidationResponse::notValid,
         {"AD", annaReasons, anna}},
        // Not in the loaded list: the time in place of the avatar, no note.
        {3, "Utente non trovato", {}, {}, false, ValidationResponse::valid, {"09:15"}},
        // Reasons show even without a note; name parts trimmed, a missing one empty.
        {4,
         "Luca",
         QStringLiteral("Abbonamento scaduto"),
         {},
         true,
         ValidationResponse::notValid,
         {"L", "Abbonamento scaduto"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        EntryListTile tile(entry(c.entryId), users, false);
        tile.resize(1000, EntryListTile::rowHeight);
        tile.show();
        testsupport::settle();
        EXPECT_EQ(tile.titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(tile.reasonsText(), c.reasons);
        EXPECT_EQ(tile.noteText(), c.note);
        EXPECT_EQ(tile.findChild<UserCircleAvatar *>() != nullptr, c.avatar);
        EXPECT_EQ(tile.user() != nullptr, c.avatar);
        EXPECT_EQ(tile.height(), EntryListTile::rowHeight);
        EXPECT_EQ(paintedTexts(tile), c.painted);
        EXPECT_EQ(barColour(tile), ValidationBadge::colorFor(c.bar));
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

TEST_F(EntryListTileTest, ATapOpensTheMemberAsTheListHoldsItNow) {
    EntryListTile tile(entry(1), users, false);
    tile.resize(800, EntryListTile::rowHeight);
    tile.show();
    // Saved from a sheet after the row was drawn: the list holds a new object.
    User renamed = *tile.user();
    renamed.phone = QStringLiteral("39333 7654321");
    testsupport::runTask(users.update(renamed));
    QList<std::shared_ptr<User>> opened;
    QObject::connect(&tile, &EntryListTile::userSheetRequested,
                     [&](std::shared_ptr<User> u) { opened << u; });
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(400, 30));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first()->phone, QStringLiteral("39333 7654321"));
}

} // namespace
