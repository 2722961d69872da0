#include "sorvik/audio_player.h"
#include "sorvik/media_audio_player.h"
#include "sorvik/sound_alerts_service.h"
#include "tests/sorvik/sorvik_fixture.h"

#include "tests/support/async.h"
#include "velmaro_core/models/validation_result.h"
#include "velmaro_core/services/validator.h"
#include "velmaro_core/util/enum_names.h"

#include <QAudioDecoder>
#include <QDir>
#include <QMediaPlayer>

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;
using R = velmaro::EntryRejectionReason;
using sorviktest::entryOf;
using sorviktest::FakePlayer;
using velmaro::DateTime;
using velmaro::EntryResponse;

namespace {

// playEntry ends only once its last sound has started, which may take a
// completion the test has yet to give: it runs on while the test goes on.
void startAndSettle(QCoro::Task<void> task) {
    static std::vector<QCoro::Task<void>> running;
    running.push_back(std::move(task));
    testsupport::spin(20ms);
}

const DateTime now = DateTime::fromLocal(2024, 5, 15, 10, 0);

velmaro::User memberWithPapersUntil(DateTime papers, std::optional<DateTime> enrolment = {}) {
    velmaro::User u;
    u.id = 1;
    u.name = QStringLiteral("Mario");
    u.medicalCertificateExpiration = papers;
    u.affiliationExpiration = papers;
    u.subscriptionExpiration = enrolment.value_or(papers);
    return u;
}

velmaro::Subscription subscriptionUntil(DateTime expiration) {
    velmaro::Subscription s;
    s.userId = 1;
    s.expiration = expiration;
    return s;
}

struct AlertCase {
    const char *name;
    velmaro::StoredValue enabled, volume;
    velmaro::Entry entry;
    velmaro::User user;
    velmaro::Subscription subscription;
    QStringList before;     // calls once the entry starts
    QStringList afterFirst; // added when the first sound completes
};

void PrintTo(const AlertCase &c, std::ostream *os) { *os << c.name; }
std::string nameOf(const ::testing::TestParamInfo<AlertCase> &p) { return p.param.name; }

const QStringList ready = {"stop", "lowLatency", "volume 1"};

class AlertTable : public ::testing::TestWithParam<AlertCase> {
protected:
    sorviktest::PreferencesFile preferences;
    FakePlayer player;
    velmaro::FixedClock clock{now};
};

TEST_P(AlertTable, PlaysTheEntrysMessagesInOrder) {
    const AlertCase &c = GetParam();
    preferences.set(QStringLiteral("enableSoundAlerts"), c.enabled);
    preferences.set(QStringLiteral("soundAlertsVolume"), c.volume);
    SoundAlertsService service(player, velmaro::secureStorage());
    startAndSettle(
        service.playEntry(c.entry, velmaro::Validator::validate(&c.subscription, c.user, clock)));
    EXPECT_EQ(player.calls, c.before);
    player.complete();
    testsupport::spin(20ms);
    EXPECT_EQ(player.calls, c.before + c.afterFirst);
}

const auto valid = memberWithPapersUntil(now.addDays(100));
const auto farSubscription = subscriptionUntil(now.addDays(100));

INSTANTIATE_TEST_SUITE_P(
    Entries, AlertTable,
    ::testing::Values(
        AlertCase{"Disabled", false, 100.0, entryOf(1), valid, farSubscription, {}, {}},
        AlertCase{"TwoWarningsTheSecondAfterTheFirstCompletes",
                  true,
                  100.0,
                  entryOf(1),
                  memberWithPapersUntil(now.addDays(100), now.addDays(3)),
                  subscriptionUntil(now.addDays(5)),
                  ready + QStringList{"play audios/abbonamentoInScadenza.mp3"},
                  {"play audios/iscrizioneInScadenza.mp3"}},
        AlertCase{"NoWarningIsAValidSubscription",
                  true,
                  100.0,
                  entryOf(1),
                  valid,
                  farSubscription,
                  ready + QStringList{"play audios/abbonamentoValido.mp3"},
                  {}},
        AlertCase{"UnknownReasonIsDropped",
                  true,
                  100.0,
                  entryOf(1, EntryResponse::notValid, {R::sconosciuto, R::bloccato}),
                  valid,
                  farSubscription,
                  ready + QStringList{"play audios/bloccato.mp3"},
                  {}},
        AlertCase{"NoReasonsPlayNothing",
                  true,
                  100.0,
                  entryOf(1, EntryResponse::notValid, {}),
                  valid,
                  farSubscription,
                  ready,
                  {}},
        AlertCase{"Volume35",
                  true,
                  35.0,
                  entryOf(1),
                  valid,
                  farSubscription,
                  {"stop", "lowLatency", "volume 0.35", "play audios/abbonamentoValido.mp3"},
                  {}},
        AlertCase{"AbsentSettingsAreOnAtFullVolume",
                  {},
                  {},
                  entryOf(1, EntryResponse::notValid, {R::rateNonSaldate, R::fuoriFasciaOraria}),
                  valid,
                  farSubscription,
                  ready + QStringList{"play audios/rateNonSaldate.mp3"},
                  {"play audios/fuoriFasciaOraria.mp3"}},
        AlertCase{"AVolumeThatIsNoNumberSaysNothing",
                  true,
                  QStringLiteral("forte"),
                  entryOf(1),
                  valid,
                  farSubscription,
                  {},
                  {}}),
    nameOf);

TEST(SoundAlertsTest, ANewerEntryCutsWhatTheOlderStillHadToSay) {
    sorviktest::PreferencesFile preferences;
    FakePlayer player;
    velmaro::FixedClock clock(now);
    SoundAlertsService service(player, velmaro::secureStorage());
    const auto validation = velmaro::Validator::validate(&farSubscription, valid, clock);
    const auto first = entryOf(1, EntryResponse::notValid, {R::bloccato, R::rateNonSaldate});
    const auto second =
        entryOf(2, EntryResponse::notValid, {R::abbonamentoScaduto, R::accessiTerminati});
    startAndSettle(service.playEntry(first, validation));
    startAndSettle(service.playEntry(second, validation));
    player.complete();
    testsupport::spin(20ms);
    player.complete();
    testsupport::spin(20ms);
    const QStringList expected =
        ready + QStringList{"play audios/bloccato.mp3"} + ready +
        QStringList{"play audios/abbonamentoScaduto.mp3", "play audios/accessiTerminati.mp3"};
    EXPECT_EQ(player.calls, expected);
}

TEST(SoundAlertsTest, AssetPath) {
    EXPECT_EQ(SoundAlertsService::_audioPath(QStringLiteral("bloccato")), u"audios/bloccato.mp3");
}

QString audiosFolder() { return QStringLiteral(VELMARO_SOURCE_DIR "/data/audios"); }

// Every name the alerts can ask for: the refusal reasons but the unknown one,
// the validator's warnings, and the valid subscription.
QStringList spokenNames() {
    QStringList names;
    for (R r : velmaro::enumValues<R>())
        if (r != R::sconosciuto) names << velmaro::enumName(r);
    for (auto w : velmaro::enumValues<velmaro::ValidationResponseWarnings>())
        if (w != velmaro::ValidationResponseWarnings::bloccato &&
            w != velmaro::ValidationResponseWarnings::sconosciuto &&
            !names.contains(velmaro::enumName(w)))
            names << velmaro::enumName(w);
    names << QStringLiteral("abbonamentoValido");
    return names;
}

TEST(RecordingsTest, EveryMessageExistsDecodesAndLastsHalfASecondToFour) {
    const QStringList names = spokenNames();
    ASSERT_EQ(names.size(), 19);
    for (const QString &name : names) {
        const QString file = audiosFolder() + u'/' + name + QStringLiteral(".mp3");
        ASSERT_TRUE(QFile::exists(file)) << name.toStdString();
        QAudioDecoder decoder;
        decoder.setSource(QUrl::fromLocalFile(file));
        qint64 lastEndUs = 0;
        bool failed = false;
        bool finished = false;
        QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
            const QAudioBuffer buffer = decoder.read();
            lastEndUs = std::max(lastEndUs, buffer.startTime() + buffer.duration());
        });
        QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                         [&](QAudioDecoder::Error) { failed = true; });
        // Until the decoder says it is done: between two buffers it may not
        // be decoding for a moment, more so on a busy machine.
        QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
        decoder.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return failed || finished; }))
            << name.toStdString();
        EXPECT_FALSE(failed) << name.toStdString() << ": " << decoder.errorString().toStdString();
        EXPECT_GE(lastEndUs, 500000) << name.toStdString();
        EXPECT_LE(lastEndUs, 4000000) << name.toStdString();
    }
}

TEST(RecordingsTest, OneRealPlaybackEndsAtTheEndOfTheMedia) {
    MediaAudioPlayer player(QStringLiteral(VELMARO_SOURCE_DIR "/data"));
    int completions = 0;
    QObject::connect(&player, &AudioPlayer::completed, [&] { ++completions; });
    testsupport::runTask(player.setVolume(0.2));
    testsupport::runTask(player.play(QStringLiteral("audios/abbonamentoValido.mp3")), 10s);
    EXPECT_EQ(player.mediaPlayer().playbackState(), QMediaPlayer::PlayingState);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 1; }, 10s));
    EXPECT_EQ(player.mediaPlayer().mediaStatus(), QMediaPlayer::EndOfMedia);
}

TEST(RecordingsTest, AMissingSoundFails) {
    MediaAudioPlayer player(QStringLiteral(VELMARO_SOURCE_DIR "/data"));
    EXPECT_THROW(testsupport::runTask(player.play(QStringLiteral("audios/nessuno.mp3"))),
                 velmaro::Exception);
}

} // namespace
