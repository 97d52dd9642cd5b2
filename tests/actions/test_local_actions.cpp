/*
 * Tests the local actions without launching anything. CommandLineWords splits parameter text into
 * words shell-style with no expansion. LaunchAction::plan decides from real files in a temporary
 * home and bin whether a target starts as a program with those words or opens as a document, and
 * LaunchAction::run hands that plan to a FakeShell. UrlAction is checked for which addresses reach
 * the browser and how a target without a scheme is completed. ShutdownAction is checked for the
 * logind request each shutdown type makes on a private system bus.
 */
#include "actions/CommandLineWords.h"
#include "actions/LaunchAction.h"
#include "actions/ShutdownAction.h"
#include "actions/UrlAction.h"
#include "platform/FakeSessionControl.h"
#include "platform/FakeShell.h"
#include "platform/LogindSessionControl.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct WordsCase {
    const char* name;
    const char* text;
    QStringList words;
    // False when a quote is left open; the words still come back, with the open quote running to
    // the end of the text.
    bool complete;
};

class WordsCases : public ::testing::TestWithParam<WordsCase> { };

// The splitter only produces words: the cases show that operators, globs, tildes, variables and
// substitutions come through as literal text.
TEST_P(WordsCases, SplitsLikeACommandLineAndRunsNothing)
{
    const WordsCase& c = GetParam();
    const CommandLineWords::Result result = CommandLineWords::split(QString::fromUtf8(c.text));
    EXPECT_EQ(result.words, c.words);
    EXPECT_EQ(result.complete, c.complete);
}

// Rules the table pins down: a single quote keeps everything up to the next one; inside double
// quotes a backslash is dropped only before a double quote, a backslash, a dollar sign or a
// backquote (so \n stays two characters); a trailing backslash stays literal; and quoted parts run
// together with neighbouring text into a single word.
INSTANTIATE_TEST_SUITE_P(Table, WordsCases,
    ::testing::Values(WordsCase{"Empty", "", {}, true},
        WordsCase{"OnlyBlanks", " \t\n ", {}, true},
        WordsCase{"Blanks", "  -v   --file=a.txt\tb\nc ", {"-v", "--file=a.txt", "b", "c"}, true},
        WordsCase{"DoubleQuotesGroup", R"(open "my file.txt" x)", {"open", "my file.txt", "x"}, true},
        WordsCase{"SingleQuotesKeepAll", R"('a "b" \n $c')", {R"(a "b" \n $c)"}, true},
        WordsCase{"QuotesJoinAWord", R"(--name="A B"'C D'e)", {"--name=A BC De"}, true},
        WordsCase{"EmptyQuotedWord", R"(a "" b '')", {"a", "", "b", ""}, true},
        WordsCase{"BackslashOutsideQuotes", R"(a\ b \"c\" d\\e)", {"a b", "\"c\"", "d\\e"}, true},
        WordsCase{"BackslashInDoubleQuotes", R"("\"\\\$\`\n")", {R"("\$`\n)"}, true},
        WordsCase{"TrailingBackslash", R"(a\)", {"a\\"}, true},
        WordsCase{"CommandSubstitutionIsText", "$(rm -rf ~) `id`", {"$(rm", "-rf", "~)", "`id`"}, true},
        WordsCase{"QuotedSubstitutionStaysOneWord", R"x("$(rm -rf ~)")x", {"$(rm -rf ~)"}, true},
        WordsCase{"OperatorsAreText", "a;b | c > d < e && f & *.txt ~ $HOME", {"a;b", "|", "c", ">", "d", "<", "e",
                                                                                  "&&", "f", "&", "*.txt", "~", "$HOME"},
            true},
        WordsCase{"UnclosedDoubleQuoteRunsToTheEnd", R"(a "b c)", {"a", "b c"}, false},
        WordsCase{"UnclosedSingleQuoteRunsToTheEnd", "a 'b \"c", {"a", "b \"c"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The launch decision over real files: programs, documents, folders,
// sockets, files without the execute bit, missing names.
class LaunchPlanTest : public ::testing::Test {
protected:
    // Builds the fixture tree: an executable tool in bin, plus an executable script, a plain
    // document, a name starting with a dash, a file with every permission removed, a socket, an
    // executable named "-rec" and a symlink to the script in home.
    void SetUp() override
    {
        ensureTestApplication<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + QStringLiteral("/home");
        bin = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(home + QStringLiteral("/folder"));
        QDir().mkpath(bin);
        make(bin + QStringLiteral("/tool"), true);
        make(home + QStringLiteral("/script.sh"), true);
        make(home + QStringLiteral("/notes.txt"), false);
        make(home + QStringLiteral("/-x.txt"), false);
        make(home + QStringLiteral("/no permission"), false);
        // Clearing every permission bit leaves the file present but not executable, which is what
        // makes it plan as a document.
        QFile::setPermissions(home + QStringLiteral("/no permission"), {});
        makeSocket(home + QStringLiteral("/sock"));
        make(home + QStringLiteral("/-rec"), true);
        QFile::link(home + QStringLiteral("/script.sh"), home + QStringLiteral("/rec-link"));
    }

    // Writes a shebang line so that an executable file is a runnable script; only the owner
    // execute bit is added.
    static void make(const QString& path, bool executable)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    // Binding a Unix stream socket creates a socket node at the path, and that node stays after
    // the descriptor is closed, which gives plan a file that is neither regular nor a folder.
    static void makeSocket(const QString& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // sun_path must also hold the terminating zero, so the encoded name has to be strictly
        // shorter; the zero comes from the value-initialised address.
        ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }

    LaunchAction::Plan plan(const QString& target, const QString& param = QString()) const
    {
        // Home serves as the base for relative and bare names, and the search list is bin followed
        // by a relative entry.
        return LaunchAction::plan(target, param, home, bin + QStringLiteral(":relative/bin"));
    }

    QTemporaryDir dir;
    QString home;
    QString bin;
};

using Kind = LaunchAction::Kind;

// A default Plan means there is nothing to launch: an empty target, a missing file, a newline in
// the name or a 256-character name all give it. Parameters are split only for programs and are
// dropped for documents. A tilde counts only at the start, and blanks around the target are
// trimmed. A name starting with a dash resolves as a file in home, and a bare name is found in
// home or on the search list.
TEST_F(LaunchPlanTest, ProgramsStartWithTheirWordsEverythingElseOpens)
{
    const struct {
        const char* name;
        QString target;
        QString param;
        LaunchAction::Plan expected;
    } cases[] = {
        {"empty target", "", "x", {}},
        {"absolute program", home + "/script.sh", "-a 'b c'", {Kind::Program, home + "/script.sh", {"-a", "b c"}}},
        {"relative path from home", "./script.sh", "", {Kind::Program, home + "/script.sh", {}}},
        {"bare name on PATH", "tool", "$(id) ;", {Kind::Program, bin + "/tool", {"$(id)", ";"}}},
        {"unclosed quote", "tool", "a \"b c", {Kind::Program, bin + "/tool", {"a", "b c"}}},
        {"document, parameters dropped", "notes.txt", "-p", {Kind::Document, home + "/notes.txt", {}}},
        {"folder", home + "/folder", "", {Kind::Document, home + "/folder", {}}},
        {"socket", "sock", "", {Kind::Document, home + "/sock", {}}},
        {"not executable", "no permission", "", {Kind::Document, home + "/no permission", {}}},
        {"leading dash stays a path", "-x.txt", "", {Kind::Document, home + "/-x.txt", {}}},
        {"missing file", home + "/gone.txt", "", {}},
        {"missing bare name", "-rf", "", {}},
        {"newline in name", "notes.txt\n", "", {}},
        {"256 characters", QString(256, QLatin1Char('a')), "", {}},
        {"bare name of a program in home", "script.sh", "-v", {Kind::Program, home + "/script.sh", {"-v"}}},
        {"bare name of a link to a program in home", "rec-link", "", {Kind::Program, home + "/rec-link", {}}},
        {"bare name with a dash, program in home", "-rec", "", {Kind::Program, home + "/-rec", {}}},
        {"tilde for home", "~/script.sh", "", {Kind::Program, home + "/script.sh", {}}},
        {"tilde alone", "~", "", {Kind::Document, home, {}}},
        {"tilde inside stays", "sub/~/x", "", {}},
        {"blanks around", " \t~/notes.txt  ", "", {Kind::Document, home + "/notes.txt", {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan(c.target, c.param), c.expected) << c.name;
}

TEST_F(LaunchPlanTest, RunHandsThePlanToTheShell)
{
    FakeShell shell;
    LaunchAction action(shell);
    // An empty target and a missing file must produce no shell call at all, not a call with an
    // empty path.
    action.run(QString(), QStringLiteral("x"));
    action.run(dir.path() + QStringLiteral("/missing"), QString());
    EXPECT_TRUE(shell.calls().isEmpty());

    // The ">" and "out" arrive as ordinary words, because the parameters are split by
    // CommandLineWords and never given to a shell to interpret.
    action.run(home + QStringLiteral("/script.sh"), QStringLiteral("\"two words\" > out"));
    action.run(home + QStringLiteral("/notes.txt"), QStringLiteral("ignored"));
    EXPECT_EQ(shell.calls(),
        (QList<FakeShell::Call>{{"program", home + "/script.sh", {"two words", ">", "out"}},
            {"document", home + "/notes.txt", {}}}));
}

// Nothing reaches the shell for an empty address, an address beginning with a dash, or when the
// shell reports no browser; a plain address goes through unchanged, $(id) included.
TEST(UrlActionTest, HandsOverOnlyAnAddressABrowserCanTake)
{
    const struct {
        const char* name;
        QString url;
        bool browser;
        bool opened;
    } cases[] = {
        {"plain", "https://example.org/a?b=1&c=$(id)", true, true},
        {"empty", "", true, false},
        {"reads as an option", "--new-window=http://x", true, false},
        {"no browser", "https://example.org", false, false},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        shell.browser = c.browser;
        UrlAction(shell).run(c.url);
        const QList<FakeShell::Call> expected =
            c.opened ? QList<FakeShell::Call>{{"url", c.url, {}}} : QList<FakeShell::Call>{};
        EXPECT_EQ(shell.calls(), expected) << c.name;
    }
}

// What reaches the browser: an address without a scheme is a web address,
// unless a file of that name exists.
TEST(UrlActionTest, AnAddressWithoutASchemeIsTakenAsHttps)
{
    // An empty page.html in a temporary home lets the existing-file cases resolve, because
    // address() checks a relative target against the home it is given.
    QTemporaryDir home;
    QFile page(home.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const struct {
        const char* name;
        QString target;
        QString sent;
    } cases[] = {
        {"web address with a scheme", "http://example.org/x", "http://example.org/x"},
        {"other schemes", "mailto:a@example.org", "mailto:a@example.org"},
        {"no scheme", "www.example.org/x", "https://www.example.org/x"},
        {"host and port", "localhost:8080/x", "https://localhost:8080/x"},
        {"existing file, relative to home", "page.html", "page.html"},
        {"existing file, absolute", home.filePath("page.html"), home.filePath("page.html")},
        {"missing file", "gone.html", "https://gone.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlAction::address(c.target, home.path()), c.sent) << c.name;

    FakeShell shell;
    shell.browser = true;
    // run sends the completed address, so the browser gets the https form and not the text that
    // was typed.
    UrlAction(shell).run(QStringLiteral("www.example.org/x"));
    EXPECT_EQ(shell.calls(), (QList<FakeShell::Call>{{"url", "https://www.example.org/x", {}}}));
}

// Each kind of shutdown, with the call that reaches logind (on a private
// bus, from python3-dbusmock's logind template).
TEST(ShutdownActionTest, EachKindMakesItsRequestOfLogind)
{
    // Types 0 and 2 both power off, 1 terminates the session, 3 reboots, and -1, 4 and 7 make no
    // request; the false argument is the interactive flag of logind's methods.
    ensureTestApplication<QCoreApplication>();
    const QString logind = QStringLiteral("org.freedesktop.login1");
    const QString path = QStringLiteral("/org/freedesktop/login1");
    const struct {
        int EvShutType;
        QString call; // method(argument), or empty: no request
    } cases[] = {
        {-1, ""}, {0, "PowerOff(false)"}, {1, "TerminateSession(c2)"}, {2, "PowerOff(false)"}, {3, "Reboot(false)"},
        {4, ""}, {7, ""},
    };
    PrivateBus system;
    ASSERT_TRUE(system.isValid()) << qPrintable(system.error());
    ASSERT_TRUE(system.startTemplate(QStringLiteral("logind"), logind)) << qPrintable(system.error());
    PrivateBus session; // no desktop session manager on it
    ASSERT_TRUE(session.isValid()) << qPrintable(session.error());
    // The session id "c2" given here is the one TerminateSession is expected to receive.
    LogindSessionControl control(system.newConnection(), session.newConnection(), QStringLiteral("c2"));

    for (const auto& c : cases) {
        // Clearing the recorded calls before each case makes every case see only its own requests.
        ASSERT_TRUE(system.clearCalls(logind, path));
        ShutdownAction::run(control, c.EvShutType);
        // With no request expected, a short wait shows that none comes.
        system.waitForCalls(logind, path, c.call.section('(', 0, 0), 1, c.call.isEmpty() ? 300 : 10000);
        // Each recorded call is written as method(first argument) and all of them are joined with
        // spaces, so an extra call in a case makes the comparison fail.
        QStringList seen;
        for (const PrivateBus::Call& call : system.calls(logind, path))
            seen.append(call.method + '(' + call.args.value(0).toString() + ')');
        EXPECT_EQ(seen.join(' '), c.call) << "EvShutType " << c.EvShutType;
    }
}

} // namespace
