/*
 * Checks the version and quiet-period rules as plain static calls on text and numbers, without a
 * backend, a stored preference or a clock. isNewer() ranks two versions and reads loosely,
 * counting what it cannot read as 0, while describesBuild() asks whether a release names the
 * running version and is stricter about its digits. isQuiet() receives the current time as an
 * argument, which lets its table probe the exact edge of the day.
 */
#include <QtTest>

#include "services/updates/quiet_period.h"
#include "services/updates/release_version.h"

// Release versions compared as the update check compares them, and the quiet day after "remind me later".
class ReleaseVersionTest : public QObject {
  Q_OBJECT

 private slots:
  // Major, minor and patch are compared in that order and the build number last; the first
  // difference decides, and a full tie is not newer.
  void isNewer_data() {
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("newer");
    QTest::newRow("patch above") << "1.0.12"
                                 << "1.0.11+15" << true;
    QTest::newRow("same version, higher build") << "1.0.11+16"
                                                << "1.0.11+15" << true;
    // A missing build number counts as 0, and 0 is below 15.
    QTest::newRow("same version, no build") << "1.0.11"
                                            << "1.0.11+15" << false;
    QTest::newRow("same version, lower build") << "1.0.11+14"
                                               << "1.0.11+15" << false;
    // Reads as 1, 2, 0 against 1, 1, 9, so the minor number decides before the patch is looked at.
    QTest::newRow("letters ignored, missing patch 0") << "v1.2"
                                                      << "1.1.9" << true;
    QTest::newRow("Arabic-Indic digits") << "١.٠.١٢"
                                         << "1.0.11" << true;
    QTest::newRow("Arabic-Indic build number") << "1.0.11+١٦"
                                               << "1.0.11+15" << true;
    QTest::newRow("fourth number ignored") << "1.0.11.9"
                                           << "1.0.11" << false;
    // As numbers 9 is below 10; compared as text, "9" would sort after "10" and an old release
    // would be offered.
    QTest::newRow("numbers, not text") << "1.0.9"
                                       << "1.0.10" << false;
    QTest::newRow("major decides first") << "2.0.0"
                                         << "1.99.99+999" << true;
    QTest::newRow("older") << "1.0.10+99"
                           << "1.0.11" << false;
    QTest::newRow("equal") << "1.0.11+15"
                           << "1.0.11+15" << false;
    QTest::newRow("blanks around") << "  1.0.12 "
                                   << "1.0.11" << true;
    QTest::newRow("empty candidate") << ""
                                     << "1.0.11" << false;
    // Both sides read as 0.0.0 without a build number, which is a tie.
    QTest::newRow("blank candidate") << "   "
                                     << "" << false;
    QTest::newRow("empty reference") << "0.0.1"
                                     << "" << true;
    // Reads as 1, 0, 2: the empty piece keeps its place, so the 2 is the patch and beats 1.
    QTest::newRow("empty pieces count 0") << "1..2"
                                          << "1.0.1" << true;
    QTest::newRow("unreadable build counts 0") << "1.0.11+beta"
                                               << "1.0.11" << false;
    // The build number is 20, which beats 19, and the part before the first plus still reads
    // 1.0.11.
    QTest::newRow("last plus gives the build") << "1.0.11+1+20"
                                               << "1.0.11+19" << true;
    // These are the extended digits used for Persian and Urdu, separate characters from the
    // Arabic-Indic ones, so they are not read as 1.0.12.
    QTest::newRow("other digits are not converted") << "۱.۰.۱۲"
                                                    << "1.0.11" << false;
    // Twenty digits do not fit even a 64-bit integer; the piece becomes 0 and 1.0.0 is below
    // 1.0.1.
    QTest::newRow("huge piece reads 0") << "1.0.99999999999999999999"
                                        << "1.0.1" << false;
  }

  void isNewer() {
    QFETCH(QString, candidate);
    QFETCH(QString, reference);
    QFETCH(bool, newer);
    QCOMPARE(ReleaseVersion::isNewer(candidate, reference), newer);
  }

  // The ten Arabic-Indic digits become ASCII, while the v, the plus and the extended digit at the
  // end pass through unchanged.
  void normalizesOnlyArabicIndicDigits() {
    QCOMPARE(ReleaseVersion::normalizeDigits(QStringLiteral("v٠١٢٣٤٥٦٧٨٩+۴")), QStringLiteral("v0123456789+۴"));
    QCOMPARE(ReleaseVersion::withoutBuildNumber(QStringLiteral("1.0.11+15")), QStringLiteral("1.0.11"));
  }

  // Each release is held against the running 1.0.11+15. Build numbers, outer blanks and one
  // leading v in either case are ignored; what remains must be the same version text.
  void describesBuild_data() {
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("describes");
    QTest::newRow("with a v") << "v1.0.11" << true;
    QTest::newRow("another build number") << "1.0.11+99" << true;
    QTest::newRow("capital V and blanks") << " V1.0.11 " << true;
    QTest::newRow("a later version") << "1.0.12" << false;
    // Unlike in isNewer(), digits are not normalized first, so the same version in other digits
    // does not match.
    QTest::newRow("Arabic-Indic digits are not read") << "١.٠.١١" << false;
    QTest::newRow("two v") << "vv1.0.11" << false;
    QTest::newRow("empty") << "" << false;
    // Nothing is left once the build number is removed, and an empty version matches no build.
    QTest::newRow("only a build number") << "+15" << false;
  }

  void describesBuild() {
    QFETCH(QString, release);
    QFETCH(bool, describes);
    QCOMPARE(ReleaseVersion::describesBuild(release, QStringLiteral("1.0.11+15")), describes);
  }

  // The quiet time covers 0 up to, but not including, 86,400,000 ms after postponing: one
  // millisecond earlier is still quiet, the full day is not.
  void quietPeriod_data() {
    constexpr qint64 hour = 60 * 60 * 1000;
    const qint64 postponed = 1'700'000'000'000;
    QTest::addColumn<QString>("postponedVersion");
    QTest::addColumn<qint64>("postponedAt");
    QTest::addColumn<QString>("release");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("same version an hour later") << "1.0.12" << postponed << "1.0.12" << postponed + hour << true;
    QTest::newRow("a moment before a day") << "1.0.12" << postponed << "1.0.12" << postponed + 24 * hour - 1 << true;
    QTest::newRow("a full day later") << "1.0.12" << postponed << "1.0.12" << postponed + 24 * hour << false;
    QTest::newRow("another version") << "1.0.12" << postponed << "1.0.13" << postponed + hour << false;
    // The versions are matched as text, so a leading v makes this another release here although
    // isNewer() ignores letters.
    QTest::newRow("written differently") << "1.0.12" << postponed << "v1.0.12" << postponed + hour << false;
    QTest::newRow("never postponed") << "" << qint64(0) << "1.0.12" << postponed << false;
    // The elapsed time is minus one hour. Treating that as not quiet keeps a clock set back from
    // prolonging the silence.
    QTest::newRow("clock set back") << "1.0.12" << postponed << "1.0.12" << postponed - hour << false;
  }

  void quietPeriod() {
    QFETCH(QString, postponedVersion);
    QFETCH(qint64, postponedAt);
    QFETCH(QString, release);
    QFETCH(qint64, now);
    QFETCH(bool, quiet);
    QCOMPARE(QuietPeriod::isQuiet(postponedVersion, postponedAt, release, now), quiet);
  }
};

QTEST_GUILESS_MAIN(ReleaseVersionTest)
#include "tst_release_version.moc"
