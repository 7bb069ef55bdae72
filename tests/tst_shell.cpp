// The host program: its session defaults, its task menu against the real module,
// tab pages that come and go with the module's windows, and the screenshot option.

#include "mainwindow.h"
#include "modulelibrary.h"
#include "qttranslations.h"
#include "sessiondialog.h"
#include "sessionsettings.h"
#include "tasks.h"
#include "testplace.h"

#include "context/global.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {
// One run of the host program, waited for no longer than `limitMs`: a run that does
// not end is killed, so that a hang fails the test instead of holding it up.
struct HostRun
{
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

HostRun RunHost(const QStringList& arguments, int limitMs = 90000, const QString& home = QString())
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A user of its own: home and configuration folder (a fresh one unless given).
    QTemporaryDir fresh;
    const QString user = home.isEmpty() ? fresh.path() : home;
    environment.insert("HOME", user);
    environment.insert("XDG_CONFIG_HOME", user + "/.config");
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(AMVAL_HOST_PATH), arguments);
    HostRun run;
    run.finished = host.waitForFinished(limitMs);
    if (!run.finished) {
        host.kill();
        host.waitForFinished(10000);
    }
    if (host.exitStatus() == QProcess::NormalExit)
        run.exitCode = host.exitCode();
    run.errors = QString::fromUtf8(host.readAllStandardError());
    return run;
}

// The arguments of a run that opens `task` on the data of `place` with the
// application folder `app`, presses `keys` (none when empty) and writes its screenshot
// to `png` in its folder.
QStringList ScriptedRun(const TestPlace& dir, const QString& app, const QString& png,
                        const QString& keys, const QString& task = "BuyCreate_Amval")
{
    QStringList list{dir.isServer() ? QStringLiteral("--server") : QStringLiteral("--data"),
                     dir.location(),
                     "--app-dir",
                     app,
                     "--task",
                     task,
                     "--screenshot",
                     dir.filePath(png)};
    if (!keys.isEmpty())
        list << "--keys" << keys;
    return list;
}

// Pixels of a strong red, as the error sign of the message window is drawn.
int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() >= 180 && c.green() <= 90 && c.blue() <= 90)
                ++count;
        }
    return count;
}
// A session on the test's data folder or server database.
SessionSettings SessionIn(const TestPlace& dir)
{
    SessionSettings s = SessionSettings::Defaults(dir.folder(), QDate::currentDate());
    s.dataDir = dir.filePath("data");
    s.server = dir.isServer() ? dir.location() : QString();
    return s;
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void jalaliToday()
    {
        QCOMPARE(JalaliDateText(QDate(2024, 3, 20)), "1403/01/01");
        QCOMPARE(JalaliDateText(QDate(2025, 3, 21)), "1404/01/01");
        QCOMPARE(JalaliDateText(QDate(2026, 12, 5)), "1405/09/14");
        QCOMPARE(JalaliYearEnd(1403), "1403/12/30");
        QCOMPARE(JalaliYearEnd(1404), "1404/12/29");
    }

    void sessionDefaultsFillTheRecord()
    {
        const SessionSettings s = SessionSettings::Defaults("/opt/amval", QDate(2025, 3, 21));
        QCOMPARE(s.fiscalYear, "1404");
        QCOMPARE(s.periodStart, "1404/01/01");
        QCOMPARE(s.periodEnd, "1404/12/29");
        QCOMPARE(s.today, "1404/01/01");
        TGlobal g;
        s.fillGlobal(g);
        QCOMPARE(g.DatabaseName, "ZELMORA_1_1404");
        QCOMPARE(g.AppPath, "/opt/amval");
        QCOMPARE(g.StartDate, s.periodStart);
        QCOMPARE(g.EndDate, s.periodEnd);
        QCOMPARE(g.UserID, s.userId);
        QVERIFY(!g.TempStem.isEmpty());
        QVERIFY(g.CharSetMode != "WIN");
    }

    void everyTaskResolvesInTheModule()
    {
        ModuleLibrary module(QStringLiteral(AMVAL_MODULE_PATH));
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        QCOMPARE(HostTasks().size(), 16);
        QSet<QString> names;
        for (const HostTask& task : HostTasks()) {
            names.insert(QLatin1String(task.entryPoint));
            QVERIFY2(module.entryPoint(QLatin1String(task.entryPoint)) != nullptr, task.entryPoint);
        }
        QCOMPARE(names.size(), 16);
        QVERIFY(module.entryPoint("NoSuch_Amval") == nullptr);
    }

    void tabsFollowTheModuleWindows()
    {
        TestPlace dir;
        ModuleLibrary module(QStringLiteral(AMVAL_MODULE_PATH));
        MainWindow window(&module, SessionIn(dir));
        window.show();

        // The menu carries every task under its caption.
        int actions = 0;
        for (QAction* action : window.menuBar()->findChildren<QAction*>())
            if (FindHostTask(action->objectName()) != nullptr)
                ++actions;
        QCOMPARE(actions, 16);

        QVERIFY(window.openTask("BuyCreate_Amval"));
        QVERIFY(window.openTask("ForoshDarae_Amval"));
        QVERIFY(window.openTask("BuyCreate_Amval"));
        QCOMPARE(window.tabs()->count(), 2);
        QWidget* page = window.taskPage("BuyCreate_Amval");
        QCOMPARE(window.tabs()->currentWidget(), page);
        QCOMPARE(window.tabs()->tabText(0), "خريد/ساخت");

        // The window's own close button: the page leaves the tab bar.
        QWidget* form = page->findChild<QWidget*>("BuyCreateForm");
        QVERIFY(form != nullptr);
        QTest::mouseClick(form->findChild<QToolButton*>("sb_Closed"), Qt::LeftButton);
        QTRY_COMPARE(window.tabs()->count(), 1);
        QVERIFY(window.taskPage("BuyCreate_Amval") == nullptr);

        // The tab's close button asks the window to close.
        emit window.tabs()->tabCloseRequested(0);
        QTRY_COMPARE(window.tabs()->count(), 0);

        // Return kinds are told apart from the retirements in the tab bar.
        QVERIFY(window.openTask("BarKenarM_Amval"));
        QCOMPARE(window.tabs()->tabText(0), "برگشت از کنارگذاري موقت");
    }

    // The server address is shown without its password, which stays in the session
    // until another address is typed; what may be saved never holds it.
    void sessionDialogKeepsThePasswordOutOfSight()
    {
        SessionSettings s = SessionSettings::Defaults(QDir::tempPath(), QDate::currentDate());
        s.server = "postgresql://amval:Secret-42@127.0.0.1:1/books";
        SessionDialog dialog(s);
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("ServerAddress"));
        QVERIFY(field != nullptr);
        QCOMPARE(field->text(), "postgresql://amval@127.0.0.1:1/books");
        QCOMPARE(s.savedServer(), field->text());
        QCOMPARE(dialog.settings().server, s.server);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "2");
        QCOMPARE(dialog.settings().server, "postgresql://amval@127.0.0.1:1/book2");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(dialog.settings().dataPlace(), s.dataDir);
    }

    // With Qt's Persian catalogue, Qt's own buttons and dialogs speak Persian.
    void qtsOwnWordsArePersian()
    {
        QVERIFY(InstallQtTranslations(*qApp));
        QMessageBox box(QMessageBox::Warning, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
        const QString ok = box.button(QMessageBox::Ok)->text();
        const QString cancel = box.button(QMessageBox::Cancel)->text();
        for (QTranslator* translator : qApp->findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(translator);
        for (const QString& text : {ok, cancel})
            QVERIFY2(text.contains(QRegularExpression("\\p{Arabic}")) &&
                         !text.contains(QRegularExpression("[A-Za-z]")),
                     qPrintable(text));
        QCOMPARE(QMessageBox(QMessageBox::Warning, "t", "x", QMessageBox::Ok)
                     .button(QMessageBox::Ok)
                     ->text()
                     .remove('&'),
                 "OK");
    }

    // A task the module does not have ends the run with code 2.
    void unknownTaskEndsTheRunWithCode2()
    {
        QTemporaryDir dir;
        const HostRun run = RunHost({"--data", dir.filePath("data"), "--task", "Nothing_Amval",
                                     "--screenshot", dir.filePath("none.png")});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
    }

    // A message window that opens while a scripted run starts the task takes the keys
    // that are left, so a script can answer it; one still open when the keys run out is
    // in the screenshot and on stderr, and the run ends with code 3 instead of waiting
    // for a person. Here a colour that is not one, told when the task's window opens.
    void messageAtTheStartOfAScriptedRun()
    {
        TestPlace dir;
        const QString app = dir.filePath("colour");
        QVERIFY(QDir().mkpath(app + "/Data"));
        QFile colours(app + "/Data/OptionsColor.ini");
        QVERIFY(colours.open(QIODevice::WriteOnly));
        colours.write("[Color]\nDialogColor=clNoSuchColour\n");
        colours.close();

        // Nobody answers: the picture shows the message.
        HostRun run = RunHost(ScriptedRun(dir, app, "open.png", QString()));
        QVERIFY2(run.finished, "the host did not end with the message open");
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.errors.contains(QLatin1String("TDlgMsg")) &&
                     run.errors.contains(QLatin1String("clNoSuchColour")),
                 qPrintable(run.errors));
        const QImage open(dir.filePath("open.png"));
        QVERIFY(open.width() >= 800 && open.height() >= 600);

        // Return answers it, and the run goes on to its picture.
        run = RunHost(ScriptedRun(dir, app, "answered.png", "Return"));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.errors.contains(QLatin1String("TDlgMsg")), qPrintable(run.errors));
        const QImage answered(dir.filePath("answered.png"));
        QVERIFY(answered.width() >= 800 && answered.height() >= 600);
        QVERIFY2(
            RedPixels(open) > RedPixels(answered) + 200,
            qPrintable(QStringLiteral("%1 / %2").arg(RedPixels(open)).arg(RedPixels(answered))));
        // Nothing was written into the application folder.
        QCOMPARE(QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Data"});
        QCOMPARE(
            QDir(app + "/Data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"OptionsColor.ini"});
    }

    // A date outside the fiscal period, refused when the year is entered: the keys after
    // it go to the message; without them the run ends with it open.
    void refusalDuringTheKeysOfAScriptedRun()
    {
        TestPlace dir;
        const QString app = dir.filePath("plain");
        const QString outside = "Return Return Return 1 3 9 0 Return";
        HostRun run = RunHost(ScriptedRun(dir, app, "refused.png", outside));
        QVERIFY2(run.finished, "the host did not end with the refusal open");
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.errors.contains("مطابقت ندارد"), qPrintable(run.errors));
        QVERIFY(!QImage(dir.filePath("refused.png")).isNull());
        run = RunHost(ScriptedRun(dir, app, "goes-on.png", outside + " Return"));
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!QImage(dir.filePath("goes-on.png")).isNull());
    }

    // Each item of the search grid's "ارسال به" menu, chosen with the keys: the save
    // dialog proposes the report's name in the user's home, Return takes it, the export
    // is written there (nothing in the application folder), its message answered, and
    // the program ends as the host ends it (the module unloaded before the
    // application), without a crash. What the module put on the clipboard must not
    // need the module's code once it is gone.
    void anExportLetsTheProgramEndCleanly_data()
    {
        QTest::addColumn<QString>("item");    // keys in the "ارسال به" menu
        QTest::addColumn<QString>("written"); // in the user's home
        QTest::addColumn<QString>("answer");  // for the save dialog and the message after it
        const auto row = [](const char* name, const char* item, const char* written) {
            QTest::newRow(name) << item << written << (*written ? "Return Return" : "");
        };
        row("Clipboard", "", "");
        row("Excel", "Down", "quSearch.xlsx");
        row("Word", "Down Down", "quSearch.DOC");
        row("HTML", "Down Down Down", "quSearch.html");
    }
    void anExportLetsTheProgramEndCleanly()
    {
        QFETCH(QString, item);
        QFETCH(QString, written);
        QFETCH(QString, answer);
        TestPlace dir;
        const QString app = dir.filePath("app");
        const QString home = dir.filePath("home");
        QVERIFY(QDir().mkpath(app) && QDir().mkpath(home));
        // F5 shows the search's rows; the menu key opens the grid's menu, whose fifth
        // item is "ارسال به" (opened by Left, right to left).
        const QString keys =
            QStringList{"F5 Menu Down Down Down Down Down Left", item, "Return", answer}
                .join(' ')
                .simplified();
        const HostRun run =
            RunHost(ScriptedRun(dir, app, "export.png", keys, "Search_Amval"), 90000, home);
        QVERIFY2(run.finished, qPrintable(run.errors));
        QVERIFY2(run.exitCode == 0,
                 qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(run.errors)));
        if (!written.isEmpty())
            QVERIFY2(QFileInfo(home + "/" + written).size() > 0, qPrintable(written));
        QVERIFY(QDir(app).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Keys typed on the tab bar: a task window's shortcut (here the orders window's
    // F5, which prepares its documents) acts as inside the window; the tab bar keeps
    // its own arrows, which change the page.
    void aWindowsShortcutActsFromTheTabBar()
    {
        TestPlace dir;
        ModuleLibrary module(QStringLiteral(AMVAL_MODULE_PATH));
        MainWindow window(&module, SessionIn(dir));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.openTask("BuyCreate_Amval"));
        QVERIFY(window.openTask("NCommand_Amval"));
        QWidget* orders = window.taskPage("NCommand_Amval")->findChild<QWidget*>("NCommandForm");
        QVERIFY(orders != nullptr);
        const auto* grid = orders->findChild<QAbstractItemView*>("dbgCommand");
        QCOMPARE(grid->model()->rowCount(), 0);

        QTabBar* bar = window.tabs()->tabBar();
        bar->setFocus();
        QCOMPARE(QApplication::focusWidget(), bar);
        QTest::keyClick(bar, Qt::Key_F5);
        QVERIFY(grid->model()->rowCount() > 0);

        // The status window the preparing showed has given the keyboard back.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right); // right to left: the page before
        QCOMPARE(window.tabs()->currentWidget(), window.taskPage("BuyCreate_Amval"));
        QCOMPARE(QApplication::focusWidget(), bar);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
