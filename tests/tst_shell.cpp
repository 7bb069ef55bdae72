// The host program: its session defaults, its task menu against the real module,
// tab pages that come and go with the module's windows, and the screenshot option.

#include "appicon.h"
#include "assetdialog.h"
#include "assetregister.h"
#include "backup.h"
#include "databasefolder.h"
#include "dataset.h"
#include "dbgrid.h"
#include "democompany.h"
#include "heldassets.h"
#include "helpwindows.h"
#include "hostsession.h"
#include "jalalidate.h"
#include "lookupdialog.h"
#include "mainwindow.h"
#include "modulelibrary.h"
#include "passworddialog.h"
#include "passwordhash.h"
#include "persiantext.h"
#include "qttranslations.h"
#include "rightsdialog.h"
#include "sessiondialog.h"
#include "sessionsettings.h"
#include "signin.h"
#include "startpage.h"
#include "storedcolumn.h"
#include "tasks.h"
#include "testmain.h"
#include "testplace.h"
#include "uitest.h"
#include "useraccounts.h"
#include "voucherkinds.h"

#include "context/keyguide.h"
#include "context/workprogress.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>
#include <sodium.h>

namespace {
// One run of the host program, waited for no longer than 90 s: a run that does
// not end is killed, so that a hang fails the test instead of holding it up.
struct HostRun
{
    bool finished = false;
    int exitCode = -1;
    QString errors;
    QString output;
};

// The demo administrator's password, which a scripted run signs in with unless told
// another (a null one: none in the environment). `displayless`: as a nightly job runs
// it, with no display to open a window on. `program`: another amval-host than the
// build's (an installed one).
const QString kAdminPassword = DemoPassword(1);

HostRun RunHost(const QStringList& arguments, const QString& password, bool displayless,
                const QString& home, const QString& program = QStringLiteral(AMVAL_HOST_PATH))
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (displayless) {
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
    }
    environment.remove("AMVAL_PASSWORD");
    if (!password.isNull())
        environment.insert("AMVAL_PASSWORD", password);
    // A user of its own: home and configuration folder.
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    // Its libraries found as the program finds them, from its home as a user starts it.
    environment.remove("LD_LIBRARY_PATH");
    host.setProcessEnvironment(environment);
    host.setWorkingDirectory(home);
    host.start(program, arguments);
    HostRun run;
    run.finished = host.waitForFinished(90000);
    if (!run.finished) {
        host.kill();
        host.waitForFinished(10000);
    }
    if (host.exitStatus() == QProcess::NormalExit)
        run.exitCode = host.exitCode();
    run.errors = QString::fromUtf8(host.readAllStandardError());
    run.output = QString::fromUtf8(host.readAllStandardOutput());
    return run;
}

// A session on the test's data folder or server database.
SessionSettings SessionIn(const TestPlace& dir)
{
    SessionSettings s = SessionSettings::Defaults(dir.folder(), QDate::currentDate());
    s.dataDir = dir.filePath("data");
    s.server = dir.isServer() ? dir.location() : QString();
    return s;
}

// The arguments of a run that opens `task` on the data of `place` with the
// application folder `app` (none given when empty), presses `keys` (none when empty)
// and writes its screenshot to `png` in its folder.
QStringList ScriptedRun(const TestPlace& dir, const QString& app, const QString& png,
                        const QString& keys, const QString& task = "BuyCreate_Amval")
{
    QStringList list{dir.isServer() ? QStringLiteral("--server") : QStringLiteral("--data"),
                     SessionIn(dir).dataPlace(),
                     "--task",
                     task,
                     "--screenshot",
                     dir.filePath(png)};
    if (!app.isEmpty())
        list << "--app-dir" << app;
    if (!keys.isEmpty())
        list << "--keys" << keys;
    return list;
}

// Lays this build out under `prefix` as `cmake --install` installs it; what went wrong
// ("" when it is there).
QString InstallBuildInto(const QString& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(AMVAL_CMAKE),
                  {"--install", QStringLiteral(AMVAL_BUILD_DIR), "--prefix", prefix});
    if (install.waitForFinished(120000) && install.exitStatus() == QProcess::NormalExit &&
        install.exitCode() == 0)
        return QString();
    return install.errorString() + ": " + QString::fromUtf8(install.readAll());
}

// The one file of `folder` whose name ends in `suffix` ("" when there is not one).
QString OnlyFile(const QString& folder, const QString& suffix)
{
    const QStringList names = QDir(folder).entryList({"*" + suffix}, QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.first()) : QString();
}

// The pixels of `image` of a colour `counted` takes.
int Pixels(const QImage& image, const std::function<bool(QColor)>& counted)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += counted(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}
// Pixels of a strong red, as the error sign of the message window is drawn.
int RedPixels(const QImage& image)
{
    return Pixels(image,
                  [](QColor c) { return c.red() >= 180 && c.green() <= 90 && c.blue() <= 90; });
}

// The current period of the demo company of `place` on a connection of its own: another
// program at work on the same data.
std::unique_ptr<DbConnection> OpenDemo(const TestPlace& place)
{
    QString failure;
    auto connection = OpenSessionPeriod(SessionIn(place), &failure);
    if (!connection)
        qWarning("%s", qPrintable(failure));
    return connection;
}

// The demo company made in `place` (a small one unless given more assets), opened.
std::unique_ptr<DbConnection> MakeDemo(const TestPlace& place, int assets = 30)
{
    DemoOptions options;
    options.assets = assets;
    CreateDemoCompany(SessionIn(place).dataPlace(), options);
    return OpenDemo(place);
}

// The widget with the keyboard's focus, where the keys typed go.
QWidget* focus()
{
    return QApplication::focusWidget();
}

// Each of `typed` typed where the keyboard is, Enter after each, as a password window is
// filled box by box; with `refused`, the message the Enter in the repeat box brings is
// answered and its text kept in `shown`.
void TypeBoxes(const QStringList& typed, bool refused, QString* shown)
{
    for (const QString& text : typed) {
        TypeText(focus, text);
        if (refused && text == typed.last() && focus()->objectName() == "RepeatPassword")
            AnswerMessageBox(shown);
        QTest::keyClick(focus(), Qt::Key_Return);
    }
}

// What the user's record keeps of the password: "plain:<text>", "hash" or "none".
QString KeptPassword(DbConnection& db, int user)
{
    const QStringList kept =
        StoredRows(db, "SELECT UserPass, PassHash FROM UserSdc WHERE UserId = ?", {user}).value(0);
    if (kept.isEmpty())
        return "no user";
    const QString plain = kept.at(0), hash = kept.at(1);
    if (!hash.isEmpty())
        return plain.isEmpty() && Passwords::IsHash(hash) ? "hash" : "hash and " + plain;
    return plain.isEmpty() ? "none" : "plain:" + plain;
}

// The key of a layout's letter or digit, pressed and released on `target` with
// `modifiers`: its code is the character's and it goes with its text, as a keyboard of
// those letters sends it.
void SendLetter(QWidget* target, QChar letter, Qt::KeyboardModifiers modifiers = {})
{
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(letter.unicode()), QString(letter),
                        modifiers);
}

// Types into the box, replacing what it holds, as a user does after selecting it.
void Retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    TypeText(box, text);
}

// Types `password`, and `name` unless it is null, into the session dialog as a user
// does and presses Enter in the password box; the message that answers it, if `told`
// is given, is answered and kept there.
void SignInTyped(const QWidget* dialog, const QString& name, const QString& password,
                 QString* told = nullptr)
{
    if (!name.isNull())
        Retype(dialog->findChild<QLineEdit*>("UserName"), name);
    auto* box = dialog->findChild<QLineEdit*>("Password");
    Retype(box, password);
    if (told != nullptr)
        AnswerMessageBox(told);
    QTest::keyClick(box, Qt::Key_Return);
}

// What a window opened over the main window shows: its class, then its text (a key
// guide's page, About's lines). The window is closed once read.
void ReadNextWindow(QString* shown)
{
    WhenModal<QDialog>([shown](QDialog* dialog) {
        *shown = QString::fromLatin1(dialog->metaObject()->className()) + '\n';
        if (auto* guide = qobject_cast<TKeyGuideForm*>(dialog))
            *shown += guide->text();
        if (auto* about = qobject_cast<AboutDialog*>(dialog))
            for (const auto& [label, value] : about->lines())
                *shown += label + ": " + value + '\n';
        dialog->reject();
    });
}

// The register's figures counted here, apart from the program's statement: the assets
// held (HeldAssets) that have a registered cost or a purchase, and their cost;
// vouchers: each number of each kind's table once, dated in `month` ("yyyy/mm/").
RegisterFigures CountFigures(const DbConnection& db, const QString& month)
{
    RegisterFigures figures;
    QSet<QString> acquired;
    for (const QString& code :
         Column(db, "SELECT DaraCod FROM D_Buy_Create UNION SELECT DaraCod FROM D_Amval WHERE "
                    "EndValue <> 0"))
        acquired << code.trimmed();
    const QHash<QString, double> held = HeldAssets(db);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (acquired.contains(it.key())) {
            ++figures.assetsHeld;
            figures.costOfAssetsHeld += it.value();
        }
    }
    for (const VoucherKind& kind : VoucherKinds()) {
        QSet<QString> numbers;
        for (const QStringList& row :
             StoredRows(db, "SELECT TRIM(SanadNoAmval), sDate FROM " + kind.table))
            if (row.at(1).startsWith(month))
                numbers << row.at(0);
        figures.vouchersInMonth += numbers.size();
    }
    return figures;
}

// The host's main window on a session, shown and made active, with its module.
struct HostWindow
{
    explicit HostWindow(const SessionSettings& session) : window(&module, session)
    {
        window.show();
        window.activateWindow();
    }
    bool active() { return QTest::qWaitForWindowActive(&window); }
    ModuleLibrary module{QStringLiteral(AMVAL_MODULE_PATH)};
    MainWindow window;
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_demo = std::make_unique<TestPlace>();
        MakeDemo(*m_demo);
    }

    // What a user's record keeps is checked as it is kept: a salted hash by the
    // library, or a plain password of older data (then to be replaced); either way
    // one password whichever keyboard layout typed it.
    void passwordsAreCheckedAgainstWhatIsKept_data()
    {
        QTest::addColumn<QString>("stored"); // "hash:<password>", "cheap:<password>" or plain
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("match");
        using M = Passwords::Match;
        const auto row = [](const char* name, const QString& stored, const QString& typed,
                            M match) { QTest::newRow(name) << stored << typed << int(match); };
        row("hash, the password", "hash:1111", "1111", M::Yes);
        row("hash, another", "hash:1111", "1112", M::No);
        row("hash, nothing typed", "hash:1111", "", M::No);
        row("hash, Persian digits typed", "hash:1111", "۱۱۱۱", M::Yes);
        row("hash, Persian letters typed", "hash:كليد", "کلید", M::Yes);
        row("hash, letter case", "hash:Secret", "secret", M::No);
        row("hash of a lower cost", "cheap:1111", "1111", M::YesRehash);
        row("hash of a lower cost, another", "cheap:1111", "2222", M::No);
        row("damaged hash", "$argon2id$v=19$m=65536,t=2,p=1$AAAA$BBBB", "1111", M::No);
        row("plain", "2222", "2222", M::YesRehash);
        row("plain with the column's padding", "2222    ", "2222", M::YesRehash);
        row("plain, Persian digits typed", "2222", "۲۲۲۲", M::YesRehash);
        row("plain, longer typed", "2222", "22222", M::No);
        row("plain, shorter typed", "2222", "222", M::No);
    }
    void passwordsAreCheckedAgainstWhatIsKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, match);
        if (stored.startsWith("hash:")) {
            // Two hashes of one password differ (each has a salt of its own), hold
            // nothing of it and fit the record's column.
            const QString password = stored.mid(5);
            stored = Passwords::Hash(password);
            QVERIFY(Passwords::IsHash(stored) && stored.startsWith("$argon2id$"));
            QVERIFY(stored != Passwords::Hash(password) && !Passwords::IsHash(password));
            QVERIFY(!stored.contains(password) && stored.size() <= 128);
        } else if (stored.startsWith("cheap:")) {
            const QByteArray password = stored.mid(6).toUtf8();
            char cheap[crypto_pwhash_STRBYTES];
            QVERIFY(sodium_init() >= 0);
            QCOMPARE(crypto_pwhash_str(cheap, password.constData(), password.size(),
                                       crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN),
                     0);
            stored = QString::fromLatin1(cheap);
        }
        QCOMPARE(int(Passwords::Check(stored, typed)), match);
    }

    // The user is found by name, typed on either layout, or by id when no name is
    // given; a wrong password and an unknown user are told alike. From the first
    // sign-in on the record keeps only the hash, which the next sign-in reads.
    void signInFindsTheUserByNameOrId_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("signedInAs"); // 0: refused
        QTest::newRow("administrator") << "مدير سيستم" << 0 << "1111" << 1;
        QTest::newRow("typed on a Persian keyboard") << " مدیر  سیستم" << 0 << "۱۱۱۱" << 1;
        QTest::newRow("by id alone") << "" << 2 << "2222" << 2;
        QTest::newRow("the name decides, not the id") << "حسابرس داخلي" << 1 << "3333" << 3;
        QTest::newRow("another user's password") << "كارشناس اموال" << 0 << "1111" << 0;
        QTest::newRow("no password") << "مدير سيستم" << 0 << "" << 0;
        QTest::newRow("unknown name") << "كاربر ناشناس" << 0 << "1111" << 0;
        QTest::newRow("unknown id") << "" << 42 << "1111" << 0;
    }
    void signInFindsTheUserByNameOrId()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(QString, password);
        QFETCH(int, signedInAs);
        SessionSettings s = SessionIn(*m_demo);
        s.userName = name;
        s.userId = id;
        const SessionSignIn outcome = SignInToSession(s, password);
        if (signedInAs == 0) {
            QCOMPARE(int(outcome.state), int(SessionSignIn::State::Refused));
            QCOMPARE(outcome.text, UserAccounts::kWrongSignIn);
            return;
        }
        QCOMPARE(int(outcome.state), int(SessionSignIn::State::SignedIn));
        QCOMPARE(outcome.settings.userId, signedInAs);
        auto db = OpenDemo(*m_demo);
        QCOMPARE(outcome.settings.userName,
                 StoredValue(*db, "SELECT User_Name FROM UserSdc WHERE UserId = ?", {signedInAs}));
        QCOMPARE(KeptPassword(*db, signedInAs), "hash");
        QCOMPARE(int(SignInToSession(s, password).state), int(SessionSignIn::State::SignedIn));
    }

    // Failures under one name make its next try wait, longer and longer up to a minute;
    // the name is compared as typed on either layout, whether or not it is a user's,
    // and a sign-in that succeeds forgets its failures.
    void repeatedFailuresWait_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("afterMs"); // after the last failure
        QTest::addColumn<int>("seconds"); // still to wait
        const auto row = [](int failures, int after, int seconds) {
            QTest::addRow("%d failures, %d ms after", failures, after)
                << failures << after << seconds;
        };
        row(2, 0, 0);
        row(3, 0, 2);
        row(3, 1500, 1);
        row(3, 2000, 0);
        row(4, 0, 4);
        row(5, 0, 8);
        row(8, 0, 60);
        row(30, 59001, 1);
    }
    void repeatedFailuresWait()
    {
        QFETCH(int, failures);
        QFETCH(int, afterMs);
        QFETCH(int, seconds);
        SignInThrottle throttle;
        for (int i = 0; i < failures; ++i)
            throttle.failed("مدیر سیستم", 1000 * i);
        const qint64 now = 1000 * (failures - 1) + afterMs;
        QCOMPARE(throttle.secondsLeft("مدير  سيستم", now), seconds);
        QCOMPARE(throttle.secondsLeft("كارشناس اموال", now), 0);
        throttle.succeeded("مدير سيستم");
        QCOMPARE(throttle.secondsLeft("مدیر سیستم", now), 0);
    }

    // The session dialog of a first start: the demo company is made, the keyboard is in
    // the hidden password box, which a refusal empties, and a wrong password and an
    // unknown user are told alike. After three wrong passwords under one name even the
    // right one is refused while the wait lasts, which the dialog shows; once it is over
    // (forgotten here rather than waited for) the right one is taken in Persian digits.
    void sessionDialogAsksThePasswordAndSlowsRepeatedFailures()
    {
        TestPlace place;
        const QString admin = "مدیر سیستم";
        SessionDialog first(SessionIn(place));
        QStringList told;
        RunModal(&first, [&] {
            auto* password = first.findChild<QLineEdit*>("Password");
            QCOMPARE(QApplication::focusWidget(), password);
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            for (const auto& [name, typed] : {std::pair{admin, "۱۱۱۲"},
                                              {"کاربر دیگر", "۱۱۱۱"},
                                              {admin, "۹۹۹۹"},
                                              {admin, "۹۹۹۹"}}) {
                SignInTyped(&first, name, typed, &told.emplaceBack());
                QVERIFY(password->text().isEmpty());
            }
            auto* wait = first.findChild<QLabel*>("SignInWait");
            QVERIFY(wait->isVisible() && wait->text().contains("ثانيه ديگر"));
            SignInTyped(&first, admin, "۱۱۱۱", &told.emplaceBack());
        });
        QVERIFY(first.result() != QDialog::Accepted);
        QCOMPARE(told.mid(0, 3), QStringList(3, UserAccounts::kWrongSignIn));
        QVERIFY2(
            told.value(3).startsWith(UserAccounts::kWrongSignIn + "\nورود با اين نام كاربر تا "),
            qPrintable(told.value(3)));
        QVERIFY2(told.value(4).startsWith("ورود با اين نام كاربر تا "), qPrintable(told.value(4)));
        SignInThrottle::Program().succeeded(admin);
        // The period's dates are checked against the calendar before the password: a year
        // typed in Persian digits proposes its period, a leap year after the session's
        // ending on Esfand 30 (then told the data place has no such period), while an
        // Esfand 30 the calendar lacks (1407's) is not a period end. The session's year
        // typed again proposes its own period back.
        int leap = SessionIn(place).fiscalYear.toInt() + 1;
        while (!QCalendar(QCalendar::System::Jalali).isLeapYear(leap))
            ++leap;
        const QString leapYear = QString::number(leap);
        SessionDialog again(SessionIn(place));
        QStringList periods;
        const int result = RunModal(&again, [&] {
            QVERIFY(!again.findChild<QLabel*>("SignInWait")->isVisible());
            auto* year = again.findChild<QLineEdit*>("FiscalYear");
            auto* end = again.findChild<QLineEdit*>("PeriodEnd");
            const QString proposed = end->text();
            Retype(year, PersianDigits(leapYear));
            QCOMPARE(LatinDigits(end->text()), leapYear + "/12/30");
            SignInTyped(&again, admin, "۱۱۱۱", &periods.emplaceBack());
            Retype(year, "۱۴۰۷");
            Retype(end, "۱۴۰۷۱۲۳۰");
            SignInTyped(&again, admin, "۱۱۱۱", &periods.emplaceBack());
            Retype(year, SessionIn(place).fiscalYear);
            QCOMPARE(end->text(), proposed);
            SignInTyped(&again, admin, "۱۱۱۱");
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY2(periods.value(0).startsWith("دوره مالي " + leapYear + " شركت 1 ") &&
                     periods.value(1).startsWith("تاريخ ابتدا يا انتهاي دوره معتبر نيست."),
                 qPrintable(periods.join('\n')));
        QCOMPARE(again.settings().userId, 1);
        QCOMPARE(again.settings().userName, "مدير سيستم");
    }

    // Runs end with their code: --version and --help answer on the terminal where there
    // is no display and no platform named (no window system is looked for); a run
    // without the session dialog signs in with the password in AMVAL_PASSWORD (by the
    // sign-in whose rules signInFindsTheUserByNameOrId walks), a refusal ending it with 4
    // and saying so without the password; a task the module does not have ends it with 2.
    // A count's holder code that names nobody, typed on a Persian keyboard: the holders'
    // list it opens closes on Enter, leaving no window open at the end of the keys.
    // Each item of the search grid's "ارسال به" menu, chosen with the keys: the save
    // dialog proposes the report's name in the user's home; Return takes it, or a name
    // typed in a folder of the home's is taken; the export is written there, its message
    // answered, and the program ends as the host ends it (the module unloaded before the
    // application), without a crash. What the module put on the clipboard must not need
    // the module's code once it is gone. The save dialog left open is Qt's, in Persian:
    // the program loads Qt's translations. "--backup DIR" makes a backup without any
    // window (there is no display, as for a nightly job), says where on its output and
    // ends with 0; one it cannot make is told on the error output and ends with 1,
    // leaving nothing behind. No run writes into the application folder, read-only.
    void aRunEndsWithItsCode_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "<task>" first: a scripted run of the next;
                                                    // "<backup>": a backup into the folder next
        QTest::addColumn<QString>("password");      // null: not in the environment
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("shows"); // on the output
        QTest::addColumn<QString>("written");   // in the user's home; "-": the save dialog open
        const auto row = [](const char* name, const QStringList& arguments, const QString& password,
                            int exitCode, const QStringList& shows = {},
                            const QString& written = QString()) {
            QTest::newRow(name) << arguments << password << exitCode << shows << written;
        };
        const QString version = QStringLiteral("amval-host " AMVAL_PROJECT_VERSION " (built ");
        row("--version", {"--version"}, QString(), 0, {version});
        row("-v", {"-v"}, QString(), 0, {version});
        row("--help", {"--help"}, QString(), 0,
            {"--data <DIR>", "--server", "--backup <DIR>", "--version", "--no-session-dialog"});
        row("-h", {"-h"}, QString(), 0, {"--task <ENTRYPOINT>", "--keys <KEYS>"});
        const QStringList purchase{"<task>", "BuyCreate_Amval"};
        row("no password", purchase, QString(), 4);
        row("wrong password", purchase, "1112", 4);
        row("clerk by id", purchase + QStringList{"--user-id", "2"}, "2222", 0);
        row("clerk by name, another's password", purchase + QStringList{"--user", "كارشناس اموال"},
            "1111", 4);
        row("unknown task", {"<task>", "Nothing_Amval"}, kAdminPassword, 2);
        row("unknown holder code",
            {"<task>", "AmvalGardani_Amval", "--keys",
             "Return Return Return Return ۱ Return ۱ Return Return"},
            kAdminPassword, 0);
        // F5 shows the search's rows; the menu key opens the grid's menu, whose fifth
        // item is "ارسال به" (opened by Left, right to left). The save dialog, then the
        // message after the export, take a Return each.
        const auto exportTo = [](const char* item, const char* typed, bool answered) {
            return QStringList{"<task>", "Search_Amval", "--keys",
                               QStringList{"F5 Menu Down Down Down Down Down Left", item, "Return",
                                           typed, answered ? "Return Return" : ""}
                                   .join(' ')
                                   .simplified()};
        };
        row("export to the clipboard", exportTo("", "", false), kAdminPassword, 0);
        row("export to Excel", exportTo("Down", "", true), kAdminPassword, 0, {}, "quSearch.xlsx");
        row("export to Word, a name typed", exportTo("Down Down", "Ctrl+A k a r / g z r", true),
            kAdminPassword, 0, {}, "kar/gzr.DOC");
        row("export to HTML", exportTo("Down Down Down", "", true), kAdminPassword, 0, {},
            "quSearch.html");
        row("export, the save dialog left open", exportTo("Down", "", false), kAdminPassword, 3, {},
            "-");
        row("backup", {"<backup>", "nightly"}, kAdminPassword, 0);
        row("backup below a file", {"<backup>", "a-file/nightly"}, kAdminPassword, 1);
    }
    void aRunEndsWithItsCode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(int, exitCode);
        QFETCH(QStringList, shows);
        QFETCH(QString, written);
        TestPlace dir;
        const QString app = dir.filePath("app");
        const QString home = dir.filePath("home");
        QVERIFY(QDir().mkpath(app + "/Data") && QDir().mkpath(home + "/kar"));
        const bool scripted = arguments.first() == "<task>";
        const bool backup = arguments.first() == "<backup>";
        const QString nightly = dir.filePath(arguments.value(1));
        if (scripted)
            arguments =
                ScriptedRun(dir, app, "shot.png", QString(), arguments.at(1)) + arguments.mid(2);
        if (backup) {
            CreateDemoCompany(dir.location());
            QVERIFY(QFile(dir.filePath("a-file")).open(QIODevice::WriteOnly));
            arguments = QStringList{dir.isServer() ? "--server" : "--data", dir.location(),
                                    "--backup", nightly};
        }
        // Read-only, as an installed application folder is for its users; writable again
        // at the end, so that it can be removed.
        const auto setWritable = [&](bool writable) {
            const QFile::Permissions read = QFile::ReadOwner | QFile::ExeOwner;
            for (const QString& folder : {app + "/Data", app})
                QFile::setPermissions(folder, writable ? read | QFile::WriteOwner : read);
        };
        setWritable(false);
        const auto restore = qScopeGuard([&] { setWritable(true); });
        const QStringList before = EntriesUnder(app);
        const HostRun run = RunHost(arguments, password, !scripted, home);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == exitCode && !run.errors.contains("Recursive"),
                 qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(run.errors)));
        QCOMPARE(EntriesUnder(app), before);
        for (const QString& text : shows)
            QVERIFY2(run.output.contains(text), qPrintable(run.output));
        QVERIFY2(scripted || (!run.errors.contains("display") && !run.errors.contains("platform")),
                 qPrintable(run.errors));
        if (exitCode == 4) {
            QVERIFY2(run.errors.contains(UserAccounts::kWrongSignIn), qPrintable(run.errors));
            QVERIFY(password.isEmpty() || !run.errors.contains(password));
        }
        if (written == "-") {
            const QString buttons =
                QRegularExpression("QFileDialog .*\\[(.*)\\]").match(run.errors).captured(1);
            QVERIFY2(buttons.contains(QRegularExpression("\\p{Arabic}")) &&
                         !buttons.contains(QRegularExpression("[A-Za-z]")),
                     qPrintable(run.errors));
            QVERIFY(QDir(home).isEmpty(QDir::Files));
        } else if (!written.isEmpty()) {
            QVERIFY2(QFileInfo(home + "/" + written).size() > 0, qPrintable(written));
        }
        if (backup && exitCode != 0) {
            QVERIFY2(run.errors.contains(nightly) &&
                         run.errors.contains(QStringLiteral("نمي توان نوشت")),
                     qPrintable(run.errors));
            QVERIFY(!QFileInfo::exists(nightly));
        } else if (backup) {
            const QStringList made =
                QDir(nightly).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            QCOMPARE(made.size(), 1);
            const QString folder = QDir(nightly).filePath(made.first());
            QVERIFY2(run.output.contains(folder), qPrintable(run.output));
            QCOMPARE(ReadBackupManifest(folder).databases.size(),
                     DatabaseFolder(dir.location()).databaseNames().size());
        }
    }

    // The own password changes only with the present one, to a new one typed twice
    // that is not blank; the administrator gives another user a new one without it.
    // A user whose record holds no password (older data) signs in with none and
    // chooses one before the session starts. Enter walks the boxes and stores from the
    // last; nothing is stored when refused.
    void passwordsChangeFromTheKeyboard_data()
    {
        QTest::addColumn<int>("actor"); // 0: the user, at a sign-in without a password
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("told"); // "": stored
        const auto row = [](const char* name, int actor, int user, const char* present,
                            const char* fresh, const char* repeated, const char* told) {
            QTest::newRow(name) << actor << user << QString(present) << QString(fresh)
                                << QString(repeated) << QString(told);
        };
        row("own", 2, 2, "۲۲۲۲", "۵۵۵۵", "۵۵۵۵", "");
        row("own, present wrong", 2, 2, "1111", "5555", "5555", "رمز عبور فعلي درست نيست.");
        row("own, blank", 2, 2, "2222", "   ", "   ", "رمز عبور جديد خالي است؛ رمزي وارد كنيد.");
        row("own, repeated differently", 2, 2, "2222", "5555", "5556",
            "رمز عبور جديد و تكرار آن يكي نيستند؛ هر دو را دوباره وارد كنيد.");
        row("by the administrator", 1, 3, "", "7777", "7777", "");
        row("by the clerk", 2, 3, "", "7777", "7777",
            "فقط مدير سيستم (كاربري كه همه دسترسي ها را دارد) كاربران و دسترسي ها را تغيير "
            "مي دهد.");
        row("chosen at the sign-in", 0, 3, "", "۸۸۸۸", "۸۸۸۸", "");
    }
    void passwordsChangeFromTheKeyboard()
    {
        QFETCH(int, actor);
        QFETCH(int, user);
        QFETCH(QString, present);
        QFETCH(QString, fresh);
        QFETCH(QString, repeated);
        QFETCH(QString, told);
        TestPlace place;
        auto db = MakeDemo(place);
        const bool own = actor == user;
        const bool atSignIn = actor == 0;
        if (atSignIn)
            db->execute("UPDATE UserSdc SET UserPass = '' WHERE UserId = ?", {user});
        PasswordDialog dialog(
            own ? PasswordDialog::Mode::Change : PasswordDialog::Mode::Reset, "x",
            [&](const QString& old, const QString& password, const QString& again) {
                return own ? UserAccounts::ChangePassword(*db, user, old, password, again)
                           : UserAccounts::ResetPassword(*db, actor, user, password, again);
            });
        QString shown;
        const auto typeIn = [&](QDialog* window) {
            QTRY_COMPARE(focus()->objectName(), own ? "OldPassword" : "NewPassword");
            QVERIFY(own || window->findChild<QLineEdit*>("OldPassword") == nullptr);
            TypeBoxes(own ? QStringList{present, fresh, repeated} : QStringList{fresh, repeated},
                      !told.isEmpty(), &shown);
        };
        SessionSettings s = SessionIn(place);
        s.userName = atSignIn ? QStringLiteral("حسابرس داخلي") : QString();
        s.userId = user;
        int result = kStillOpen;
        if (atSignIn) {
            SessionDialog signIn(s);
            result = RunModal(&signIn, [&] {
                WhenModal<PasswordDialog>(typeIn);
                QTest::keyClick(signIn.findChild<QLineEdit*>("Password"), Qt::Key_Return);
            });
            QCOMPARE(signIn.settings().userId, user);
        } else {
            result = RunModal(&dialog, [&] { typeIn(&dialog); });
        }
        auto other = OpenDemo(place);
        if (told.isEmpty()) {
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(KeptPassword(*other, user), "hash");
            QCOMPARE(int(SignInToSession(s, LatinDigits(fresh)).state),
                     int(SessionSignIn::State::SignedIn));
            QCOMPARE(int(SignInToSession(s, DemoPassword(user)).state),
                     int(SessionSignIn::State::Refused));
        } else {
            QCOMPARE(shown, told);
            QCOMPARE(result, kStillOpen);
            QCOMPARE(KeptPassword(*other, user), "plain:" + DemoPassword(user));
        }
    }

    // The users window from the keyboard. Ctrl+N adds a user: a name, a password typed
    // twice; the user has no right yet, sees every account and signs in by the name typed
    // on either layout; another administrator's user added meanwhile keeps its number.
    // Ctrl+Delete removes the user chosen after asking: his record, rights and listed
    // accounts go, he no longer signs in. Refused with the cursor where the fault is: a
    // name taken, blank or over-long, passwords that differ, the administrator removing
    // himself, a user another administrator removed meanwhile, and a clerk doing either.
    void anAdministratorAddsOrRemovesAUser_data()
    {
        QTest::addColumn<int>("actor");
        QTest::addColumn<QString>("name");     // added; "": the user `removed` is removed
        QTest::addColumn<QString>("repeated"); // the password is "۹۹۹۹"
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("told"); // "": done
        QTest::addColumn<QString>("box");  // where the cursor is after a refusal
        const auto row = [](const char* name, int actor, const QString& user, const char* again,
                            int removed, const char* told, const char* box = "") {
            QTest::newRow(name) << actor << user << QString(again) << removed << QString(told)
                                << QString(box);
        };
        const char* clerk = "فقط مدير سيستم (كاربري كه همه دسترسي ها را دارد) كاربران و دسترسي "
                            "ها را تغيير مي دهد.";
        row("added", 1, "فاطمه کریمی", "۹۹۹۹", 0, "");
        row("name taken", 1, "کارشناس  اموال", "۹۹۹۹", 0,
            "كاربر «كارشناس اموال» هست؛ نام ديگري وارد كنيد.", "NewUserName");
        row("blank name", 1, "   ", "۹۹۹۹", 0, "نام كاربر خالي است؛ نامي وارد كنيد.",
            "NewUserName");
        row("name too long", 1, QString(51, u'ن'), "۹۹۹۹", 0, "نام كاربر حداكثر 50 حرف است.",
            "NewUserName");
        row("passwords differ", 1, "فاطمه کریمی", "۹۹۹۸", 0,
            "رمز عبور جديد و تكرار آن يكي نيستند؛ هر دو را دوباره وارد كنيد.", "NewPassword");
        row("added by the clerk", 2, "فاطمه کریمی", "۹۹۹۹", 0, clerk, "NewPassword");
        row("removed", 1, "", "", 3, "");
        row("himself", 1, "", "", 1,
            "مدير سيستم خودش را حذف نمي كند؛ اين كار را مدير ديگري مي كند.");
        row("removed by the clerk", 2, "", "", 3, clerk);
        row("removed meanwhile", 1, "", "", 3, "اين كاربر در فهرست كاربران نيست.");
    }
    void anAdministratorAddsOrRemovesAUser()
    {
        QFETCH(int, actor);
        QFETCH(QString, name);
        QFETCH(QString, repeated);
        QFETCH(int, removed);
        QFETCH(QString, told);
        QFETCH(QString, box);
        TestPlace place;
        auto db = MakeDemo(place);
        const bool meanwhile = QTest::currentDataTag() == QString("removed meanwhile");
        if (meanwhile) // a second administrator, who removes the user while this one looks
            QCOMPARE(UserAccounts::AddUser(*db, 1, "ناظر", "1", "1").id, 4);
        const QString users = "SELECT UserId, User_Name FROM UserSdc ORDER BY UserId";
        const QStringList before = StoredLines(*db, users);
        const QStringList columns = db->dialect().tableColumns("UserSdcDetail");

        RightsDialog window(db.get(), actor);
        QString shown;
        const int result = RunModal(&window, [&] {
            auto* list = window.findChild<QListWidget*>("UserList");
            if (removed != 0) {
                for (int i = actor; i != removed; i += removed > actor ? 1 : -1)
                    QTest::keyClick(list, removed > actor ? Qt::Key_Down : Qt::Key_Up);
                if (meanwhile) {
                    auto other = OpenDemo(place);
                    UserAccounts::SaveAccess(*other, 1, UserAccounts::ReadAccess(*other), [&] {
                        auto all = UserAccounts::ReadAccess(*other);
                        all[3].rights = all[0].rights;
                        return all;
                    }());
                    QCOMPARE(UserAccounts::RemoveUser(*other, 4, removed), "");
                }
                WhenModal<QMessageBox>(
                    [](QMessageBox* ask) { ask->button(QMessageBox::Yes)->click(); },
                    "RemoveUserQuestion");
                if (!told.isEmpty())
                    AnswerMessageBox(&shown, "RemoveUserRefusal");
                QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
                QTRY_VERIFY(!shown.isEmpty() || window.findChild<QLabel*>("RightsState")->text() ==
                                                    "كاربر «حسابرس داخلي» حذف شد.");
                window.reject();
                return;
            }
            WhenModal<PasswordDialog>([&](PasswordDialog* dialog) {
                QTRY_COMPARE(focus()->objectName(), "NewUserName");
                // Another administrator adds a user while this one types.
                if (told.isEmpty())
                    QCOMPARE(UserAccounts::AddUser(*OpenDemo(place), 1, "ناظر", "1", "1").id, 4);
                TypeBoxes({name, "۹۹۹۹", repeated}, !told.isEmpty(), &shown);
                if (!told.isEmpty()) {
                    // The dialog's own focus (the window itself may not be active again).
                    QTRY_COMPARE(dialog->focusWidget()->objectName(), box);
                    dialog->reject();
                }
            });
            QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
            if (told.isEmpty()) {
                QCOMPARE(list->currentItem()->text(), "5 - فاطمه کریمی");
                QVERIFY(window.findChild<QLabel*>("RightsState")->text().contains("ساخته شد"));
            }
            window.reject();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(shown, told);
        auto other = OpenDemo(place);
        SessionSettings s = SessionIn(place);
        if (!told.isEmpty()) {
            if (!meanwhile)
                QCOMPARE(StoredLines(*other, users), before);
            QCOMPARE(other->dialect().tableColumns("UserSdcDetail"), columns);
        } else if (removed != 0) {
            QCOMPARE(StoredLines(*other, users), before.mid(0, 2));
            QCOMPARE(StoredValue(*other, "SELECT COUNT(*) FROM UserPrivilege WHERE UserId = 3"),
                     "0");
            s.userName = "حسابرس داخلی";
            QCOMPARE(int(SignInToSession(s, "3333").state), int(SessionSignIn::State::Refused));
        } else {
            QCOMPARE(StoredLines(*other, users), before + QStringList({"4|ناظر", "5|فاطمه کریمی"}));
            const QList<UserAccounts::UserAccess> access = UserAccounts::ReadAccess(*other);
            QCOMPARE(access.size(), before.size() + 2);
            QVERIFY(access.last().rights.isEmpty() && !access.last().copy && !access.last().print);
            QCOMPARE(StoredValue(*other, "SELECT COUNT(*) FROM UserPrivilege WHERE UserId = 5"),
                     StoredValue(*other, "SELECT COUNT(*) FROM UserPrivilege WHERE UserId = 1"));
            s.userName = "فاطمه كريمي"; // the Arabic letters of the same name
            const SessionSignIn signIn = SignInToSession(s, "9999");
            QCOMPARE(int(signIn.state), int(SessionSignIn::State::SignedIn));
            QCOMPARE(signIn.settings.userId, 5);
        }
    }

    // An asset defined from the keyboard as a Persian keyboard types it: every field in
    // turn, Enter after each, the last one storing. A refusal keeps what was typed and
    // puts the cursor in the box at fault; nothing is written.
    void assetsAreDefinedFromTheKeyboard_data()
    {
        QTest::addColumn<int>("actor");
        QTest::addColumn<QStringList>("typed"); // code, name, then each field after it
        QTest::addColumn<QString>("told");      // "": defined
        QTest::addColumn<QString>("box");
        // Tax group, article, method, life (the rate is passed over), date of use,
        // cost, accumulated, salvage, place, holder, cost centre, condition, source,
        // accounts.
        const QStringList rest{"4", "5", "م", "10", "1405/02/15", "500,000,000", "50000000",
                               "1000000", "2", "101", "01001", "1", "1", "15", "6"};
        const auto row = [&](const char* name, int actor, const QMap<int, QString>& changed,
                             const char* told, const char* box) {
            QStringList typed = QStringList{"8100", "ميز \"مديريت\" ويژه"} + rest;
            for (auto it = changed.begin(); it != changed.end(); ++it)
                typed[it.key()] = it.value();
            QTest::newRow(name) << actor << typed << QString(told) << QString(box);
        };
        row("in use", 2, {}, "", "");
        row("to be bought", 2, {{7, ""}, {8, ""}}, "", "");
        row("taken meanwhile", 2, {}, "دارايي با كد «8100» تعريف شده است.", "AssetCode");
        row("no such day", 2, {{6, "1405/12/30"}}, "تاريخ بهره برداري درست نيست (سال/ماه/روز).",
            "InUse");
        row("accumulated over cost", 2, {{8, "600000000"}},
            "استهلاك انباشته از بهاي تمام شده بيشتر است.", "Accumulated");
        row("no name", 2, {{1, "  "}}, "نام دارايي را وارد كنيد.", "AssetName");
        row("auditor", 3, {}, "كاربر مجاز به تعريف دارايي جديد نيست (دسترسي ثبت خريد/ساخت).",
            "");
    }
    void assetsAreDefinedFromTheKeyboard()
    {
        QFETCH(int, actor);
        QFETCH(QStringList, typed);
        QFETCH(QString, told);
        QFETCH(QString, box);
        TestPlace place;
        auto db = MakeDemo(place);
        const QString columns =
            "SELECT DaraNam, trim(VezCod), trim(MadehCod), RaveshEst, CAST(Nozooli AS BIGINT), "
            "CAST(Salianeh AS BIGINT), BahreDate, CAST(EndValue AS BIGINT), CAST(Anbashteh AS "
            "BIGINT), CAST(FirstAnbashteh AS BIGINT), CAST(Esshat AS BIGINT), CAST(FirstEsshat AS "
            "BIGINT), trim(MakanCod), trim(FirstMakanCod), trim(PersonelCod), Tafsily2, "
            "trim(VazCod), trim(MabadiCod), trim(Koll), trim(Moein), KenarDate, "
            "CAST(TadilValue AS BIGINT) FROM D_Amval WHERE DaraCod = '  8100'";
        const QStringList before = StoredLines(*db, "SELECT * FROM D_Amval ORDER BY DaraCod");

        AssetDialog window(db.get(), actor, "1405/01/01");
        QString shown;
        RunModal(&window, [&] {
            QCOMPARE(focus()->objectName(), "AssetCode");
            for (int i = 0; i < typed.size(); ++i) {
                // Another clerk defines the code while this one types the name.
                if (i == 2 && QTest::currentDataTag() == QString("taken meanwhile")) {
                    AssetDefinitions::Asset other = *AssetDefinitions::Read(*db, "1001");
                    other.code = "8100";
                    QCOMPARE(AssetDefinitions::Store(*OpenDemo(place), 1, other, {}).refusal, "");
                }
                if (i == 1)
                    QTRY_COMPARE(focus()->objectName(), "AssetName");
                auto* edit = qobject_cast<QLineEdit*>(focus());
                if (edit != nullptr && i > 0)
                    edit->selectAll();
                TypeText(focus, PersianDigits(typed.at(i)));
                if (i == typed.size() - 1 && !told.isEmpty())
                    AnswerMessageBox(&shown);
                QTest::keyClick(focus(), Qt::Key_Return);
                if (!shown.isEmpty() || focus()->objectName() == "AssetCode")
                    break;
            }
            if (!box.isEmpty())
                QTRY_COMPARE(window.focusWidget()->objectName(), box);
            window.reject();
        });
        auto other = OpenDemo(place);
        QCOMPARE(shown, told);
        if (!told.isEmpty()) {
            if (QTest::currentDataTag() != QString("taken meanwhile"))
                QCOMPARE(StoredLines(*other, "SELECT * FROM D_Amval ORDER BY DaraCod"), before);
            return;
        }
        const bool bought = typed.at(7).isEmpty();
        QCOMPARE(StoredRows(*other, columns).value(0),
                 QStringList({"ميز \"مديريت\" ويژه", "4", "5", "مستقيم", "0", "10", "1405/02/15",
                              bought ? "0" : "500000000", bought ? "0" : "50000000",
                              bought ? "0" : "50000000", "1000000", "1000000", "2", "2", "101",
                              "01001", "1", "1", "15", "6", "", "0"}));
        QVERIFY(window.findChild<QLabel*>("AssetState")->text().contains("تعريف شد"));
    }

    // An asset read by its code is edited (its opening holder: the register is recomputed
    // from it and its vouchers) or removed (only while no voucher names it), each asked
    // by the right it needs and refused when another clerk changed it meanwhile.
    void anAssetIsEditedOrRemoved_data()
    {
        QTest::addColumn<int>("actor");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("used"); // an asset that vouchers move
        QTest::addColumn<bool>("meanwhile");
        QTest::addColumn<QString>("told"); // "": done; "voucher": the voucher that names it
        QTest::newRow("edited") << 1 << false << true << false << "";
        QTest::newRow("edited by the clerk")
            << 2 << false << true << false
            << "كاربر مجاز به ويرايش تعريف دارايي نيست (دسترسي ويرايش خريد/ساخت).";
        QTest::newRow("changed meanwhile")
            << 1 << false << true << true
            << "اين دارايي را كاربر ديگري در اين فاصله تغيير داده است؛ آن را دوباره بخوانيد.";
        QTest::newRow("removed") << 1 << true << false << false << "";
        QTest::newRow("named by a voucher") << 1 << true << true << false << "voucher";
        QTest::newRow("removed meanwhile")
            << 1 << true << false << true << "اين دارايي را كاربر ديگري حذف كرده است.";
        // Bought: its date of use typed a day before its purchase.
        QTest::newRow("in use before bought") << 1 << false << true << false << "purchase";
    }
    void anAssetIsEditedOrRemoved()
    {
        QFETCH(int, actor);
        QFETCH(bool, remove);
        QFETCH(bool, used);
        QFETCH(bool, meanwhile);
        QFETCH(QString, told);
        TestPlace place;
        auto db = MakeDemo(place);
        QStringList named;
        for (const VoucherKind& kind : VoucherKinds())
            named << "SELECT DaraCod FROM " + kind.table;
        const bool early = told == "purchase";
        const QString moved = early ? "SELECT DaraCod FROM D_Buy_Create" : named.join(" UNION ");
        const QString code = StoredValue(
            *db, "SELECT trim(DaraCod) FROM D_Amval WHERE DaraCod " +
                     QString(used ? "IN" : "NOT IN") + " (" + moved + ") ORDER BY DaraCod");
        QVERIFY(!code.isEmpty());
        const QString bought =
            StoredValue(*db, "SELECT MIN(sDate) FROM D_Buy_Create WHERE trim(DaraCod) = ?", {code});
        const QString dayBefore =
            JalaliDateText(QDate::fromString(bought, "yyyy/MM/dd", QCalendar(QCalendar::System::Jalali))
                               .addDays(-1));
        if (early)
            told = "تاريخ بهره برداري پيش از تاريخ خريد/ساخت دارايي (" + bought + ") است.";
        if (told == "voucher")
            told = "دارايي در سند " + AssetDefinitions::VouchersOf(*db, code, 1).value(0) +
                   " آمده است و حذف نمي شود.";
        const QString all = "SELECT * FROM D_Amval ORDER BY DaraCod";
        const QStringList before = StoredLines(*db, all);
        const QString holder = StoredValue(*db, "SELECT Code FROM Person WHERE Code <> (SELECT "
                                                "FirstPersonelCod FROM D_Amval WHERE trim(DaraCod) "
                                                "= ?) ORDER BY Code DESC",
                                           {code});

        AssetDialog window(db.get(), actor, "1405/01/01");
        QString shown;
        RunModal(&window, [&] {
            TypeText(focus, PersianDigits(code));
            QTest::keyClick(focus(), Qt::Key_Return);
            QTRY_COMPARE(focus()->objectName(), "AssetName");
            QCOMPARE(window.findChild<QLabel*>("AssetState")->text().contains("هنوز سندي ندارد"),
                     !used);
            if (meanwhile) {
                auto other = OpenDemo(place);
                const AssetDefinitions::Asset read = *AssetDefinitions::Read(*other, code);
                AssetDefinitions::Asset changed = read;
                changed.name += " (ب)";
                QCOMPARE(remove ? AssetDefinitions::Remove(*other, 1, read).refusal
                                : AssetDefinitions::Store(*other, 1, changed, read).refusal,
                         "");
            }
            if (remove) {
                WhenModal<QMessageBox>(
                    [](QMessageBox* ask) { ask->button(QMessageBox::Yes)->click(); },
                    "AssetRemoveQuestion");
            } else if (early) {
                window.findChild<QLineEdit*>("InUse")->setFocus();
                window.findChild<QLineEdit*>("InUse")->selectAll();
                TypeText(focus, PersianDigits(dayBefore));
            } else {
                window.findChild<QComboBox*>("Holder")->setFocus();
                TypeText(focus, PersianDigits(holder.trimmed()));
            }
            if (!told.isEmpty())
                AnswerMessageBox(&shown, "AssetRefusal");
            QTest::keyClick(focus(), remove ? Qt::Key_Delete : Qt::Key_S, Qt::ControlModifier);
            QTRY_VERIFY(!shown.isEmpty() || window.focusWidget()->objectName() == "AssetCode");
            window.reject();
        });
        QCOMPARE(shown, told);
        auto other = OpenDemo(place);
        const QStringList after = StoredLines(*other, all);
        if (!told.isEmpty()) {
            if (!meanwhile)
                QCOMPARE(after, before);
            return;
        }
        if (remove) {
            QCOMPARE(after.size(), before.size() - 1);
            QCOMPARE(AssetDefinitions::Read(*other, code).has_value(), false);
            return;
        }
        QCOMPARE(StoredValue(*other, "SELECT FirstPersonelCod FROM D_Amval WHERE trim(DaraCod) = ?",
                             {code}),
                 holder);
        // The record is what its opening values and its vouchers make of it.
        {
            Transaction recompute(*other);
            AssetRegister::RecomputeAll(*other);
            recompute.commit();
        }
        QCOMPARE(StoredLines(*other, all), after);
    }

    // The look-up tables kept from the keyboard: the table chosen with the arrows, a code
    // typed with Persian digits, Enter on each box; Ctrl+Delete removes after asking.
    void lookUpEntriesAreKeptFromTheKeyboard_data()
    {
        QTest::addColumn<int>("actor");
        QTest::addColumn<int>("table"); // how many times Down is pressed in the list of tables
        QTest::addColumn<QStringList>("typed"); // code, name[, family]; "remove": Ctrl+Delete
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("box");
        QTest::newRow("place") << 2 << 0 << QStringList{"99", "انبار \"شماره\" ۲"} << ""
                               << "";
        QTest::newRow("person") << 2 << 1 << QStringList{"901", "مريم", "کاظمی"} << "" << "";
        QTest::newRow("taken meanwhile")
            << 2 << 0 << QStringList{"99", "انبار"} << "كد «99» در اين جدول هست." << "LookupCode";
        QTest::newRow("auditor")
            << 3 << 0 << QStringList{"99", "انبار"}
            << "كاربر مجاز به افزودن به جداول پايه نيست (دسترسي ثبت خريد/ساخت)." << "";
        QTest::newRow("no name") << 2 << 0 << QStringList{"99", " "} << "نام را وارد كنيد."
                                 << "LookupName";
        QTest::newRow("removed") << 1 << 0 << QStringList{"98", "remove"} << "" << "";
        QTest::newRow("named by an asset")
            << 1 << 0 << QStringList{"1", "remove"}
            << "كد «1» در دارايي ها آمده است و حذف نمي شود." << "LookupCode";
    }
    void lookUpEntriesAreKeptFromTheKeyboard()
    {
        QFETCH(int, actor);
        QFETCH(int, table);
        QFETCH(QStringList, typed);
        QFETCH(QString, told);
        QFETCH(QString, box);
        TestPlace place;
        auto db = MakeDemo(place);
        const LookupTables::Table chosen = LookupTables::Tables().at(table);
        const bool remove = typed.value(1) == "remove";
        if (remove && typed.first() == "98")
            QCOMPARE(LookupTables::Store(*db, 1, chosen, {"98", "بايگاني", ""}, {}).refusal, "");
        const QList<LookupTables::Entry> before = LookupTables::Entries(*db, chosen);

        LookupDialog window(db.get(), actor);
        QString shown;
        RunModal(&window, [&] {
            for (int i = 0; i < table; ++i)
                QTest::keyClick(focus(), Qt::Key_Down);
            QTest::keyClick(focus(), Qt::Key_Return);
            for (int i = 0; i < typed.size() && !(remove && i == 1); ++i) {
                // Another clerk adds the code while this one types the name.
                if (i == 1 && QTest::currentDataTag() == QString("taken meanwhile"))
                    QCOMPARE(LookupTables::Store(*OpenDemo(place), 1, chosen, {"99", "ب", ""}, {})
                                 .refusal,
                             "");
                TypeText(focus, PersianDigits(typed.at(i)));
                if (i == typed.size() - 1 && !told.isEmpty())
                    AnswerMessageBox(&shown, "LookupRefusal");
                // The code is typed on the keypad, with its Enter.
                if (i == 0)
                    QTest::keyClick(focus(), Qt::Key_Enter, Qt::KeypadModifier);
                else
                    QTest::keyClick(focus(), Qt::Key_Return);
            }
            if (remove) {
                WhenModal<QMessageBox>(
                    [](QMessageBox* ask) { ask->button(QMessageBox::Yes)->click(); },
                    "LookupRemoveQuestion");
                if (!told.isEmpty())
                    AnswerMessageBox(&shown, "LookupRefusal");
                QTest::keyClick(focus(), Qt::Key_Delete, Qt::ControlModifier);
            }
            QTRY_VERIFY(!shown.isEmpty() || window.focusWidget()->objectName() == "LookupCode");
            if (!box.isEmpty())
                QTRY_COMPARE(window.focusWidget()->objectName(), box);
            window.reject();
        });
        QCOMPARE(shown, told);
        QList<LookupTables::Entry> after = LookupTables::Entries(*OpenDemo(place), chosen);
        if (!told.isEmpty()) {
            if (QTest::currentDataTag() != QString("taken meanwhile"))
                QCOMPARE(after, before);
            return;
        }
        QList<LookupTables::Entry> expected = before;
        if (remove) {
            expected.removeIf([&](const LookupTables::Entry& e) { return e.code.trimmed() == "98"; });
        } else {
            expected.append({LookupTables::StoredCode(*db, chosen, typed.at(0)), typed.at(1),
                             typed.value(2)});
            std::sort(expected.begin(), expected.end(),
                      [](const auto& a, const auto& b) { return a.code < b.code; });
        }
        QCOMPARE(after, expected);
    }

    // In a period made before the orders had rights rows, the users window shows the
    // rights the windows gave (those on the vouchers as a whole); giving one user an
    // order right makes the rows, and every other user keeps what he had.
    // The administrator's users window, from the keyboard: taking a right of the last
    // administrator is refused; the clerk is given the edit right on purchases and loses
    // the print right. The clerk's next session (another program) has them, with the copy
    // right the clerk's record keeps, and is not offered the users window.
    void usersWindowGivesRightsSeenAtTheNextSignIn()
    {
        TestPlace place;
        auto admin = MakeDemo(place);
        admin->execute("DELETE FROM UserSdcDetail WHERE StrId LIKE 'D_A_NCOMMAND%'");
        // The order rights of each user, as words.
        const auto orders = [](const QList<UserAccounts::UserAccess>& users) {
            QStringList each;
            for (const UserAccounts::UserAccess& user : users) {
                QStringList words;
                for (const QString& word : UserAccounts::RightWords())
                    if (user.rights.contains(kOrderRightsPrefix + word))
                        words << word;
                each << words.join(' ');
            }
            return each;
        };
        const QList<UserAccounts::UserAccess> was = UserAccounts::ReadAccess(*admin);
        QCOMPARE(orders(was), QStringList({"SABT EDIT DEL VIEW", "SABT EDIT VIEW", "VIEW"}));
        QList<UserAccounts::UserAccess> given = was;
        given[2].rights.insert(kOrderRightsPrefix + "SABT");
        QCOMPARE(UserAccounts::SaveAccess(*admin, 1, was, given), QString());
        QCOMPARE(orders(UserAccounts::ReadAccess(*OpenDemo(place))),
                 QStringList({"SABT EDIT DEL VIEW", "SABT EDIT VIEW", "SABT VIEW"}));
        QCOMPARE(
            StoredValue(*admin,
                        "SELECT COUNT(*) FROM UserSdcDetail WHERE StrId LIKE 'D_A_NCOMMAND_%'"),
            "4");

        ModuleLibrary module(QStringLiteral(AMVAL_MODULE_PATH));
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        // What the clerk's session shows: a stored purchase's caption, the copy and print
        // rights (as the session read them, then as a voucher window reads them again) and
        // whether the system menu offers the users window.
        const auto clerkSees = [&] {
            SessionSettings s = SessionIn(place);
            s.userName = "كارشناس اموال";
            const SessionSignIn signIn = SignInToSession(s, "2222");
            MainWindow window(&module, signIn.settings);
            const TGlobal& global = *window.session()->global();
            const QString read = global.CopyPermission + '|' + global.PrintPermission;
            window.show();
            if (!window.openTask("BuyCreate_Amval"))
                return QStringList{"not opened"};
            QWidget* page = window.taskPage("BuyCreate_Amval");
            QTest::keyClick(page->findChild<QLineEdit*>("SanadID"), Qt::Key_Down);
            auto* users = window.findChild<QAction*>("UserRights");
            emit qobject_cast<QMenu*>(users->parent())->aboutToShow();
            return QStringList{page->findChild<QLabel*>("Caption_Label")->text(), read,
                               global.CopyPermission + '|' + global.PrintPermission,
                               users->isVisible() ? "users window" : "no users window"};
        };
        const QString noEdit = "(مجاز به ويرايش نمي باشيد)";
        QStringList before = clerkSees();
        QVERIFY2(before.value(0).contains(noEdit), qPrintable(before.join(" | ")));
        QCOMPARE(before.mid(1), (QStringList{"NO|YES", "NO|YES", "no users window"}));

        RightsDialog dialog(admin.get(), 1);
        QString told;
        RunModal(&dialog, [&] {
            auto* users = dialog.findChild<QListWidget*>("UserList");
            auto* rights = dialog.findChild<QTableWidget*>("RightsTable");
            QCOMPARE(QApplication::focusWidget(), users);
            QCOMPARE(users->currentItem()->text(), "1 - مدير سيستم");
            QTest::keyClick(users, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), rights);
            QTest::keyClick(rights, Qt::Key_Space); // the administrator's new purchases
            AnswerMessageBox(&told);
            QTest::keyClick(rights, Qt::Key_S, Qt::ControlModifier);
            QVERIFY2(told.startsWith("دسترسي هاي آخرين مدير سيستم كم نمي شود"), qPrintable(told));
            QTest::keyClick(rights, Qt::Key_Space);
            QVERIFY(!dialog.changed());

            users->setFocus();
            QTest::keyClick(users, Qt::Key_Down);
            QTest::keyClick(users, Qt::Key_Return);
            QTest::keyClick(rights, Qt::Key_Left); // right to left: the next column
            QTest::keyClick(rights, Qt::Key_Space);
            QTest::keyClick(rights, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* print = dialog.findChild<QCheckBox*>("PrintRight");
            QCOMPARE(QApplication::focusWidget(), print);
            QTest::keyClick(print, Qt::Key_Space);
            QVERIFY(dialog.changed());
            QTest::keyClick(print, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!dialog.changed());
            QTest::keyClick(print, Qt::Key_Escape);
        });
        QVERIFY(!dialog.isVisible());
        QVERIFY(UserAccounts::IsAdministrator(*OpenDemo(place), 1));

        const QStringList after = clerkSees();
        QVERIFY2(!after.value(0).contains(noEdit), qPrintable(after.join(" | ")));
        QCOMPARE(after.mid(1), (QStringList{"NO|NO", "NO|NO", "no users window"}));
    }

    // The defaults fill the host record. The server address is shown without its
    // password, which stays in the session until another address is typed; what may be
    // saved never holds it.
    void sessionSettingsFillTheRecordAndHideThePassword()
    {
        const SessionSettings s = SessionSettings::Defaults("/opt/amval", QDate(2025, 3, 21));
        QCOMPARE(s.fiscalYear, "1404");
        QCOMPARE(s.periodStart, "1404/01/01");
        QCOMPARE(s.periodEnd, "1404/12/29");
        QCOMPARE(s.today, "1404/01/01");
        TGlobal g;
        s.fillGlobal(g);
        QCOMPARE(g.DatabaseName, "ZELMORA_1_1404");
        // A company code as the register keeps it, right-aligned, names the same database.
        SessionSettings aligned = s;
        aligned.companyCode = "  1";
        QCOMPARE(aligned.databaseName(), g.DatabaseName);
        QVERIFY(!g.TempStem.isEmpty());
        QVERIFY(g.CharSetMode != "WIN");

        SessionSettings withServer =
            SessionSettings::Defaults(QDir::tempPath(), QDate::currentDate());
        withServer.server = "postgresql://amval:Secret-42@127.0.0.1:1/books";
        SessionDialog dialog(withServer);
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("ServerAddress"));
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), "postgresql://amval@127.0.0.1:1/books");
        QCOMPARE(withServer.savedServer(), field->text());
        QCOMPARE(dialog.settings().server, withServer.server);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "2");
        QCOMPARE(dialog.settings().server, "postgresql://amval@127.0.0.1:1/book2");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(dialog.settings().dataPlace(), withServer.dataDir);
    }

    // The menu carries each task; the tab pages come and go with the module's windows.
    // Keys typed on the tab bar: a task window's shortcut (here the orders window's F5,
    // which prepares its documents) acts as inside the window; the tab bar keeps its own
    // arrows, which change the page.
    void tabsFollowTheModuleWindows()
    {
        TestPlace dir;
        HostWindow host(SessionIn(dir));
        MainWindow& window = host.window;
        QVERIFY(host.active());
        // The administrator's session has every copy and print right.
        const TGlobal& global = *window.session()->global();
        QCOMPARE(global.CopyPermission + '|' + global.PrintPermission, "YES|YES");
        // The menu carries each task (tst_entrypoints opens each from the module).
        QSet<QAction*> actions;
        for (const HostTask& task : HostTasks())
            actions.insert(window.menuBar()->findChild<QAction*>(QLatin1String(task.entryPoint)));
        actions.remove(nullptr);
        QCOMPARE(actions.size(), HostTasks().size());

        QVERIFY(window.openTask("BuyCreate_Amval"));
        QVERIFY(window.openTask("NCommand_Amval"));
        QVERIFY(window.openTask("BuyCreate_Amval"));
        QCOMPARE(window.tabs()->count(), 2);
        QWidget* page = window.taskPage("BuyCreate_Amval");
        QCOMPARE(window.tabs()->currentWidget(), page);

        QTabBar* bar = window.tabs()->tabBar();
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Left); // right to left: the page after
        QWidget* orders = window.taskPage("NCommand_Amval")->findChild<QWidget*>("NCommandForm");
        QVERIFY(orders != nullptr);
        QCOMPARE(window.tabs()->currentWidget(), window.taskPage("NCommand_Amval"));
        const auto* grid = orders->findChild<QAbstractItemView*>("dbgCommand");
        QCOMPARE(grid->model()->rowCount(), 0);
        QTest::keyClick(bar, Qt::Key_F5);
        QVERIFY(grid->model()->rowCount() > 0);
        // The status window the preparing showed has given the keyboard back.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(window.tabs()->currentWidget(), page);
        QCOMPARE(QApplication::focusWidget(), bar);

        // The window's own close button: the page leaves the tab bar.
        QWidget* form = page->findChild<QWidget*>("BuyCreateForm");
        QVERIFY(form != nullptr);
        QTest::mouseClick(form->findChild<QToolButton*>("sb_Closed"), Qt::LeftButton);
        QTRY_COMPARE(window.tabs()->count(), 1);
        QVERIFY(window.taskPage("BuyCreate_Amval") == nullptr);

        // Return kinds are told apart from the retirements in the tab bar. (The tab's own
        // close button: startPageKeysOpenTasks.)
        QVERIFY(window.openTask("BarKenarM_Amval"));
        QCOMPARE(window.tabs()->tabText(1), "برگشت از کنارگذاري موقت");

        // A voucher opened from the asset card stands over the card in the card's tab:
        // a window's key pressed on the tab bar goes to the voucher, and closing the tab
        // closes both.
        QVERIFY(window.openTask("AssetCard_Amval"));
        QWidget* cardPage = window.taskPage("AssetCard_Amval");
        auto* code = cardPage->findChild<QLineEdit*>("EDaraCod");
        for (const QChar digit : PersianDigits("1001"))
            SendLetter(code, digit);
        QTest::keyClick(code, Qt::Key_Return);
        QWidget* card = cardPage->findChild<QWidget*>("AssetCardForm");
        QTest::keyClick(card->focusWidget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(card->focusWidget(), Qt::Key_Return);
        const auto windows = cardPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(windows.size(), 2);
        QVERIFY(windows.last()->isVisible());
        QVERIFY(!card->isVisible());
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_F12);
        QVERIFY(windows.last()->isAncestorOf(QApplication::focusWidget()));
        emit window.tabs()->tabCloseRequested(window.tabs()->indexOf(cardPage));
        QTRY_VERIFY(window.taskPage("AssetCard_Amval") == nullptr);
    }

    // Qt's own windows as a clerk meets them (a message box, the save dialog of an
    // export, the progress window of long work, the print preview and the print
    // dialog): with the host's translations no English word on a button, label, action,
    // column title or in a tool tip. Without them Qt's windows speak English, so that
    // the check sees English where there is some; the progress window has only words
    // of our own. Names such as "PDF" are no words.
    void qtsOwnWordsArePersian_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("qtsWords"); // English without the translations
        for (const char* window : {"message box", "save dialog", "print preview", "print dialog"})
            QTest::newRow(window) << window << true;
        QTest::newRow("progress window") << "progress window" << false;
    }
    void qtsOwnWordsArePersian()
    {
        QFETCH(QString, window);
        QFETCH(bool, qtsWords);
        const QRegularExpression word("\\b[A-Za-z]*[a-z][A-Za-z]*\\b");
        const auto englishIn = [&](QWidget* top) {
            QStringList texts{top->windowTitle()};
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                texts << b->text() << b->toolTip();
            for (QLabel* label : top->findChildren<QLabel*>())
                texts << label->text();
            for (QGroupBox* box : top->findChildren<QGroupBox*>())
                texts << box->title();
            for (QAction* action : top->findChildren<QAction*>())
                texts << action->text() << action->toolTip();
            for (QWidget* w : top->findChildren<QWidget*>())
                texts << w->toolTip();
            for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>())
                for (int c = 0; view->model() != nullptr && c < view->model()->columnCount(); ++c)
                    texts << view->model()->headerData(c, Qt::Horizontal).toString();
            QStringList english;
            for (const QString& text : std::as_const(texts))
                for (auto it = word.globalMatch(QString(text).remove('&')); it.hasNext();)
                    english << it.next().captured();
            return english;
        };
        const auto shown = [&](bool translated) {
            if (translated)
                InstallQtTranslations(*qApp);
            QPrinter printer;
            std::unique_ptr<QWidget> top;
            std::unique_ptr<TWorkProgress> progress;
            if (window == "message box") {
                top = std::make_unique<QMessageBox>(QMessageBox::Warning, "پيام", "متن",
                                                    QMessageBox::Ok | QMessageBox::Cancel |
                                                        QMessageBox::Yes | QMessageBox::No);
            } else if (window == "save dialog") {
                auto dialog = std::make_unique<QFileDialog>(nullptr, "ذخيره");
                dialog->setOption(QFileDialog::DontUseNativeDialog);
                dialog->setAcceptMode(QFileDialog::AcceptSave);
                dialog->setNameFilter("کتاب کار (*.xlsx)");
                top = std::move(dialog);
            } else if (window == "progress window") {
                progress = std::make_unique<TWorkProgress>(nullptr, "در حال کار", 5000);
            } else if (window == "print preview") {
                top = std::make_unique<QPrintPreviewDialog>(&printer);
            } else {
                top = std::make_unique<QPrintDialog>(&printer);
            }
            QWidget* seen = top.get();
            if (progress)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == TWorkProgress::kObjectName)
                        seen = w;
            if (seen == nullptr)
                return QStringList{"<no window>"};
            seen->show();
            QCoreApplication::processEvents();
            const QStringList english = englishIn(seen);
            for (QTranslator* translator : qApp->findChildren<QTranslator*>())
                QCoreApplication::removeTranslator(translator);
            return english;
        };
        const QStringList english = shown(true);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(", ")));
        QCOMPARE(shown(false).isEmpty(), !qtsWords);
    }

    // The Help menu opened by its key, each item by its letter: the keys of the voucher
    // windows (the main window's task keys among them), the report grid's keys and
    // About, which names the engine the session's connection runs on and the data place
    // without the server's password. F1 in a report grid shows the grid's page too.
    void helpMenuOpensItsWindows_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QStringList>("shows");
        QTest::newRow("voucher keys")
            << QChar(0x643) // ك
            << QStringList{"TKeyGuideForm",
                           "Ctrl+Shift+Del",
                           "Ctrl+Tab",
                           "Ctrl+R",
                           QKeySequence(Qt::ALT | Qt::Key_1).toString(QKeySequence::NativeText),
                           QKeySequence(Qt::CTRL | Qt::Key_6).toString(QKeySequence::NativeText),
                           "صدور دستور دريافت/پرداخت",
                           "برگشت از کنارگذاري دايم"};
        QTest::newRow("grid keys") << QChar(0x62C) // ج
                                   << QStringList{"TKeyGuideForm", "Ctrl+L", "Alt+G", "Ctrl+K"};
        QTest::newRow("about") << QChar(0x62F) // د
                               << QStringList{"AboutDialog", "نسخه: " AMVAL_PROJECT_VERSION};
    }
    void helpMenuOpensItsWindows()
    {
        QFETCH(QChar, letter);
        QFETCH(QStringList, shows);
        SessionSettings session = SessionIn(*m_demo);
        // A password in the server's address (the test server takes any) never shows.
        const QString password = "Pass-Never-Shown";
        if (m_demo->isServer())
            session.server.replace("postgresql://amval@", "postgresql://amval:" + password + "@");
        QCOMPARE(session.server.contains(password), m_demo->isServer());
        HostWindow host(session);
        MainWindow& window = host.window;
        QVERIFY(host.active());
        QVERIFY(window.session()->hasDatabase());

        QString shown;
        ReadNextWindow(&shown);
        SendLetter(&window, QChar(0x631), Qt::AltModifier); // Alt+ر
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        SendLetter(QApplication::activePopupWidget(), letter);
        QTRY_VERIFY(!shown.isEmpty());
        for (const QString& text : shows)
            QVERIFY2(shown.contains(text), qPrintable(text + " in\n" + shown));
        if (QTest::currentDataTag() == QLatin1String("grid keys")) {
            // F1 in a report grid shows the same page, which names the key of every item
            // of the grid's menu.
            QVERIFY(window.openTask("Search_Amval"));
            auto* grid = window.taskPage("Search_Amval")->findChild<DbGrid*>();
            QVERIFY(grid != nullptr);
            grid->setFocus();
            QString fromGrid;
            ReadNextWindow(&fromGrid);
            QTest::keyClick(grid, Qt::Key_F1);
            QTRY_VERIFY(!fromGrid.isEmpty());
            QCOMPARE(fromGrid, shown);
            int keys = 0;
            for (QAction* action : grid->actions()) {
                const QString key = action->shortcut().toString(QKeySequence::PortableText);
                keys += key.isEmpty() ? 0 : 1;
                QVERIFY2(fromGrid.contains(key), qPrintable(key + " " + action->objectName()));
            }
            QVERIFY(keys >= 8);
        }
        if (!shown.startsWith("AboutDialog"))
            return;
        const QRegularExpression engine(m_demo->isServer() ? R"(PostgreSQL \d+(\.\d+)?)"
                                                           : R"(SQLite 3\.\d+\.\d+)");
        QVERIFY2(shown.contains(engine), qPrintable(shown));
        QVERIFY2(!shown.contains(password), qPrintable(shown));
        QVERIFY2(shown.contains(m_demo->isServer() ? "سرور: " + m_demo->location()
                                                   : "پوشه داده ها: " + session.dataDir),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QRegularExpression(R"(تاريخ ساخت: \d{4}/\d\d/\d\d)")),
                 qPrintable(shown));
    }

    // The start page: the register's figures as counted here on the demo company, in a
    // month that has vouchers; a change another user makes shows once the page comes
    // back; a register that cannot be read leaves the page without figures, and no
    // message.
    void startPageShowsTheRegistersFigures()
    {
        TestPlace place;
        // Enough assets for some to be sold and some retired for good.
        MakeDemo(place, 120);
        auto other = OpenDemo(place);
        QVERIFY(other);
        for (const char* table : {"D_ForoshDaymeh", "D_KenarD", "D_BarKenarD"})
            QVERIFY2(StoredValue(*other, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() >
                         0,
                     table);
        SessionSettings session = SessionIn(place);
        // The demo dates its vouchers in the first half of the year: the busiest month.
        RegisterFigures expected;
        for (int month = 1; month <= 6; ++month) {
            const QString prefix =
                QStringLiteral("%1/%2/").arg(session.fiscalYear).arg(month, 2, 10, QChar('0'));
            const RegisterFigures counted = CountFigures(*other, prefix);
            if (counted.vouchersInMonth > expected.vouchersInMonth) {
                expected = counted;
                session.today = prefix + "20";
            }
        }
        QVERIFY(expected.vouchersInMonth > 0 && expected.assetsHeld > 0);
        // Some assets the register names are neither bought nor registered with a cost.
        QVERIFY(HeldAssets(*other).size() > expected.assetsHeld);

        HostWindow host(session);
        MainWindow& window = host.window;
        QVERIFY(host.active());
        StartPage* start = window.startPage();
        QVERIFY(start->isVisible());
        QVERIFY(start->figures().has_value());
        QCOMPARE(start->figures()->assetsHeld, expected.assetsHeld);
        QCOMPARE(qRound64(start->figures()->costOfAssetsHeld), qRound64(expected.costOfAssetsHeld));
        QCOMPARE(start->figures()->vouchersInMonth, expected.vouchersInMonth);
        QCOMPARE(start->findChild<QLabel*>("AssetsHeld")->text(),
                 QString::number(expected.assetsHeld));
        QCOMPARE(start->findChild<QLabel*>("VouchersInMonth")->text(),
                 QString::number(expected.vouchersInMonth));
        QVERIFY(start->findChild<QLabel*>("StartUser")->text().contains(session.userName));

        // Another user changes the register while a task hides the page.
        const auto whileATaskIsOpen = [&](const QString& change) {
            QVERIFY(window.openTask("BuyCreate_Amval"));
            other->execute(change);
            emit window.tabs()->tabCloseRequested(0);
            QTRY_VERIFY(start->isVisible());
        };
        // An asset's cost raised.
        whileATaskIsOpen("UPDATE D_Amval SET EndValue = EndValue + 1000 WHERE DaraCod = "
                         "(SELECT MIN(DaraCod) FROM D_Amval WHERE DaraCod NOT IN "
                         "(SELECT DaraCod FROM D_ForoshDaymeh) AND DaraCod NOT IN "
                         "(SELECT DaraCod FROM D_KenarD))");
        QCOMPARE(qRound64(start->figures()->costOfAssetsHeld),
                 qRound64(expected.costOfAssetsHeld) + 1000);
        // The register cannot be read: the page stays, without figures.
        whileATaskIsOpen("ALTER TABLE D_Amval RENAME TO D_Amval_Away");
        QVERIFY(!start->figures().has_value());
        QVERIFY(!start->findChild<QWidget*>("StartFigures")->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        other->execute("ALTER TABLE D_Amval_Away RENAME TO D_Amval");

        // Another user signs in to the window: the page reads its figures again.
        QAction* change = nullptr;
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (action->text() == QStringLiteral("تغيير كاربر/دوره مالي ..."))
                change = action;
        QVERIFY(change != nullptr);
        WhenModal<SessionDialog>(
            [](SessionDialog* dialog) { SignInTyped(dialog, "كارشناس اموال", DemoPassword(2)); });
        change->trigger();
        QCOMPARE(window.session()->settings().userId, 2);
        QVERIFY(start->isVisible());
        QVERIFY(start->findChild<QLabel*>("StartUser")->text().contains("كارشناس اموال"));
        QVERIFY(start->figures().has_value());
        QCOMPARE(qRound64(start->figures()->costOfAssetsHeld),
                 qRound64(expected.costOfAssetsHeld) + 1000);
    }

    // Keys on the start page: the arrows go to the neighbouring button as laid out right
    // to left, Enter opens its task and hides the page; the task's key opens it from the
    // page too. Closing the task brings the page back with the keyboard on it.
    void startPageKeysOpenTasks_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("task");
        const auto row = [](const char* keys, const char* task) {
            QTest::newRow(keys) << QString(keys) << QString(task);
        };
        row("Return", "BuyCreate_Amval");
        row("Left Return", "ForoshDarae_Amval");
        row("Left Left Right Return", "ForoshDarae_Amval");
        row("Right Return", "BuyCreate_Amval"); // at the edge
        row("Down Return", "TahvilEntegal_Amval");
        row("Down Down Down Return", "BarKenarM_Amval"); // to the returns
        row("Alt+5", "TahvilEntegal_Amval");
        row("Ctrl+4", "Search_Amval");
        // A Persian keyboard's digits, and an Arabic one's.
        row("Alt+۵", "TahvilEntegal_Amval");
        row("Ctrl+۴", "Search_Amval");
        row("Alt+١", "BuyCreate_Amval");
    }
    void startPageKeysOpenTasks()
    {
        QFETCH(QString, keys);
        QFETCH(QString, task);
        HostWindow host(SessionIn(*m_demo));
        MainWindow& window = host.window;
        QVERIFY(host.active());
        QVERIFY(window.startPage()->isVisible());
        QCOMPARE(QApplication::focusWidget(), window.startPage()->button("BuyCreate_Amval"));
        for (const QString& name : keys.split(' ')) {
            const QKeyCombination key =
                QKeySequence::fromString(name, QKeySequence::PortableText)[0];
            // A key beyond Latin-1 goes with its text, as a keyboard of its letters sends it.
            if (key.key() > 0xff && key.key() <= 0xffff)
                SendLetter(QApplication::focusWidget(), QChar(key.key()), key.keyboardModifiers());
            else
                QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        }
        QCOMPARE(window.tabs()->count(), 1);
        QVERIFY(window.taskPage(task) != nullptr);
        QVERIFY(!window.startPage()->isVisible());
        emit window.tabs()->tabCloseRequested(0);
        QTRY_VERIFY(window.startPage()->isVisible());
        QCOMPARE(window.tabs()->count(), 0);
        QTRY_VERIFY(window.startPage()->isAncestorOf(QApplication::focusWidget()));
    }

    // A Persian keyboard layout with no Latin layout beside it sends Ctrl with the
    // Persian letter of the key's place (Ctrl+د where a Latin layout sends Ctrl+N). The
    // voucher window's item and its own save key answer it once each, as they answer
    // the Latin key; the number box takes Ctrl+ش as its own Ctrl+A.
    void keysOfAPersianLayoutReachTheLatinShortcuts()
    {
        HostWindow host(SessionIn(*m_demo));
        QVERIFY(host.active());
        QVERIFY(host.window.openTask("BuyCreate_Amval"));
        QWidget* page = host.window.taskPage("BuyCreate_Amval");
        QVERIFY(page != nullptr);
        auto* fresh = page->findChild<QAction*>("miNew");
        QShortcut* save = nullptr;
        for (QShortcut* key : page->findChildren<QShortcut*>())
            if (key->key() == QKeySequence(Qt::CTRL | Qt::Key_S))
                save = key;
        QVERIFY(fresh != nullptr && save != nullptr);
        QSignalSpy freshAnswered(fresh, &QAction::triggered);
        QSignalSpy saveAnswered(save, &QShortcut::activated);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
        auto* number = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(page->isAncestorOf(number) && !number->text().isEmpty());
        SendLetter(QApplication::focusWidget(), u'\u062F', Qt::ControlModifier); // د
        SendLetter(QApplication::focusWidget(), u'\u0633', Qt::ControlModifier); // س
        QCOMPARE(freshAnswered.count(), 1);
        QCOMPARE(saveAnswered.count(), 1);
        number->deselect();
        SendLetter(QApplication::focusWidget(), u'\u0634', Qt::ControlModifier); // ش
        QCOMPARE(number->selectedText(), number->text());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(freshAnswered.count(), 2);
        QCOMPARE(saveAnswered.count(), 2);
    }

    // The program as `cmake --install` lays it out under a scratch root, started from
    // there by a user with a fresh home and nothing else to go by: no library path, the
    // home as working folder, no application folder given. It finds its module, its
    // shipped colours (a wrong colour put there is told), its dialog libraries (the
    // print dialog opens) where the installation put them, saves a transfer typed
    // with the keys and takes its picture, and writes nothing under the installation.
    // The desktop entry names the installed program and icon, and passes its validator,
    // as the AppStream metadata passes its own.
    void theInstalledProgramRunsFromItsOwnFolders()
    {
        TestPlace place;
        MakeDemo(place);
        const QString root = place.filePath("root");
        const QString usr = root + "/usr";
        const QString failure = InstallBuildInto(usr);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString program = usr + "/bin/amval-host";

        const QString desktopFile = OnlyFile(usr + "/share/applications", ".desktop");
        QVERIFY(!desktopFile.isEmpty());
        // Its main group, read as an ini file.
        const QSettings entry(desktopFile, QSettings::IniFormat);
        const QString icon = entry.value("Desktop Entry/Icon").toString();
        QCOMPARE(QFileInfo(usr + "/bin/" + entry.value("Desktop Entry/Exec").toString())
                     .canonicalFilePath(),
                 QFileInfo(program).canonicalFilePath());
        QVERIFY2(QFileInfo::exists(usr + "/share/icons/hicolor/scalable/apps/" + icon + ".svg"),
                 qPrintable(icon));
        QFile metainfo(OnlyFile(usr + "/share/metainfo", ".metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        QVERIFY(metainfo.readAll().contains("<launchable type=\"desktop-id\">" +
                                            QFileInfo(desktopFile).fileName().toUtf8() + "<"));

        QFile colours(usr + "/share/amval/Data/OptionsColor.ini");
        QVERIFY(colours.open(QIODevice::ReadWrite));
        const QByteArray shipped = colours.readAll();
        QByteArray wrong = shipped;
        wrong.replace("DialogColor=clBtnFace", "DialogColor=clNoSuchColour");
        QVERIFY(wrong != shipped);
        QVERIFY(colours.resize(0) && colours.write(wrong) == wrong.size());
        colours.close();

        const QStringList installed = EntriesUnder(root);
        const QString home = place.filePath("home");
        QVERIFY(QDir().mkpath(home));
        const SessionSettings session = SessionIn(place);
        const auto run = [&](const QString& task, const QString& keys, const QString& png) {
            return RunHost(ScriptedRun(place, QString(), png, keys, task), kAdminPassword, false,
                           home, program);
        };

        // A message still open when the keys run out: on stderr and in the picture (its
        // red error sign), and the run ends with 3 instead of waiting for a person.
        HostRun host = run("BuyCreate_Amval", QString(), "colours.png");
        QVERIFY2(host.finished && host.exitCode == 3, qPrintable(host.errors));
        QVERIFY2(host.errors.contains("TDlgMsg") && host.errors.contains("clNoSuchColour"),
                 qPrintable(host.errors));

        // The colour message answered by the first key left for it; the number, the date's three
        // edits, the first row; an asset in use before the year typed in Persian digits and taken
        // from its list; recipient, condition, location and cost centre each the first of its list
        // (Shift, which types nothing, lets the window take the keyboard back after a list); a form
        // number; Ctrl+S.
        auto other = OpenDemo(place);
        QVERIFY(other != nullptr);
        other->execute("UPDATE D_Amval SET GarantiEnd = ''");
        const QString code = StoredValue(
            *other,
            "SELECT TRIM(DaraCod) FROM D_Amval WHERE BahreDate < ? AND DaraCod NOT IN "
            "(SELECT DaraCod FROM D_ForoshDaymeh) AND DaraCod NOT IN (SELECT DaraCod FROM "
            "D_KenarD) ORDER BY DaraCod",
            {session.fiscalYear + "/01/01"});
        QVERIFY(!code.isEmpty());
        QString asset;
        for (const QChar c : code)
            asset += QChar(0x06F0 + c.digitValue()) + QStringLiteral(" ");
        const QString choose = "Return Return Shift Shift Shift Shift Shift";
        QStringList keys{"Return Shift Shift Return Return Return Return Return", asset, choose,
                         "Return"};
        for (int list = 0; list < 4; ++list)
            keys << choose;
        keys << "۷ ۷ ۰ ۱ Return Ctrl+S";
        host = run("TahvilEntegal_Amval", keys.join(' '), "transfer.png");
        QVERIFY2(host.finished && host.exitCode == 0, qPrintable(host.errors));
        const QImage picture(place.filePath("transfer.png"));
        QVERIFY(picture.width() >= 800 && picture.height() >= 600);
        const int red = RedPixels(QImage(place.filePath("colours.png")));
        QVERIFY2(red > RedPixels(picture) + 200,
                 qPrintable(QStringLiteral("%1 / %2").arg(red).arg(RedPixels(picture))));
        // Stored with what the lists gave: codes of a recipient, location and cost centre.
        QCOMPARE(StoredColumn(
                     *other,
                     "SELECT TRIM(DaraCod) FROM D_Tahvil_Antegal AS T WHERE TRIM(Bargeh) = ? AND "
                     "EXISTS (SELECT 1 FROM Person AS P WHERE P.Code = T.PersonelCod) AND EXISTS "
                     "(SELECT 1 FROM D_Makan AS M WHERE M.MakanCod = T.MakanCod) AND EXISTS "
                     "(SELECT 1 FROM Tafsily2 AS C WHERE C.Tafsily2 = T.Tafsily2)",
                     {"7701"}),
                 QStringList{code});

        host = run("Search_Amval", "Return F5 Ctrl+P", "print.png");
        QVERIFY2(host.finished && host.exitCode == 3, qPrintable(host.errors));
        QVERIFY2(host.errors.contains("QDialog \"چاپ\"") && !host.errors.contains("Can not load"),
                 qPrintable(host.errors));

        QCOMPARE(EntriesUnder(root), installed);

        // The desktop entry and the AppStream metadata pass their validators (the
        // desktop entry's tells its warnings without failing).
        for (const auto& [tool, arguments, file, package] :
             {std::tuple{"desktop-file-validate", QStringList{}, desktopFile, "desktop-file-utils"},
              {"appstreamcli", QStringList{"validate", "--no-net"}, metainfo.fileName(),
               "appstream"}}) {
            const QString path = QStandardPaths::findExecutable(tool);
            if (path.isEmpty())
                QSKIP(qPrintable(QString(tool) + " is not installed (Debian package " + package +
                                 ")"));
            QProcess validator;
            validator.setProcessChannelMode(QProcess::MergedChannels);
            validator.start(path, arguments + QStringList{file});
            QVERIFY(validator.waitForFinished(60000));
            const QString said = QString::fromUtf8(validator.readAll());
            QVERIFY2(
                validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0 &&
                    (tool != QLatin1String("desktop-file-validate") || said.trimmed().isEmpty()),
                qPrintable(said));
        }
    }

    // The window icon, drawn from the program's resources by Qt's SVG icon engine
    // (which the package depends on): a picture, mostly opaque (the rounded square).
    void theProgramHasItsIcon()
    {
        const QImage image = AmvalIcon().pixmap(64, 64).toImage();
        QVERIFY2(!image.isNull(), "no picture: is Qt's SVG icon engine (libqt6svg6) installed?");
        const int opaque = Pixels(image, [](QColor c) { return c.alpha() == 255; });
        QVERIFY2(opaque > image.width() * image.height() * 3 / 4,
                 qPrintable(QString::number(opaque)));
    }

private:
    // A small demo company the tests that do not change it share.
    std::unique_ptr<TestPlace> m_demo;
};

AMVAL_TEST_MAIN(TestShell)
#include "tst_shell.moc"
