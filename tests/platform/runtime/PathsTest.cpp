/*
 * Checks the path and file helpers on the real file system: making Windows-style paths absolute,
 * splitting names, searching without regard to case, listing, private temporary folders, saving,
 * appending and moving old files aside under numbers. Relative paths resolve against an
 * application folder that is global to the process, so tests that set it use BaseDirTest, which
 * resets it. The current directory, TMPDIR, the file-size limit and a signal handler are
 * process-wide too; tests that change them put them back, so these tests cannot share a process
 * with others running at the same time.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/runtime/zebException.h"
#include "platform/runtime/zebFileUtils.h"
#include "support/zebTestSupport.h"

namespace zeb {

namespace {

// Uses lstat, so a link reports its own mode and not that of its target. The mask keeps the set-id
// and sticky bits, and a stray one would fail a comparison with 0700.
unsigned ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Runs f with the process's file-size limit set to bytes, so any larger write fails
// (even for root, unlike a read-only folder).
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& f) {
    struct rlimit old;
    ::getrlimit(RLIMIT_FSIZE, &old);
    // The default action of this signal ends the process; ignoring it turns the oversized write
    // into an ordinary error.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {bytes, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // The limit must be lifted on a throw as well, or later writes of the whole process would keep
    // failing.
    try {
        f();
    } catch (...) {
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        throw;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
}

// The empty string brings back the default folder. Without the reset, later tests would resolve
// paths against the folder set by an earlier one.
class BaseDirTest : public ::testing::Test {
protected:
    void TearDown() override { SetApplicationDir(""); }
};

}  // namespace

TEST_F(BaseDirTest, DefaultIsTheExecutablesDirectory) {
    const std::string dir = ApplicationDir();
    ASSERT_EQ(dir.back(), '/');
    // This is the name of the test program itself, so renaming the program means changing it here.
    EXPECT_TRUE(FileExists(dir + "test_runtime")) << dir;
}

TEST_F(BaseDirTest, ExpandFileName) {
    // Backslashes count as separators, and the missing slash at the end is added.
    SetApplicationDir("/opt/host\\bin");
    EXPECT_EQ(ApplicationDir(), "/opt/host/bin/");
    // One leading backslash means the application folder, while a leading slash is the real root
    // and two backslashes collapse to one root slash. '..' stops at the root, so four steps up
    // from /opt/host/bin/ give /x. A slash at the end is kept, and a final '.' or '..' leaves one.
    // Names that merely contain dots, such as '..y', are ordinary. Empty input stays empty instead
    // of becoming the folder.
    struct Row { const char* in; const char* out; } rows[] = {
        {"\\Templates\\Vm50a\\", "/opt/host/bin/Templates/Vm50a/"},
        {"Log\\", "/opt/host/bin/Log/"},
        {"Templates", "/opt/host/bin/Templates"},
        {"/abs/x", "/abs/x"},
        {"/abs/x/", "/abs/x/"},
        {"/var/../etc/./zeb.ini", "/etc/zeb.ini"},
        {"\\\\server\\share\\a.xml", "/server/share/a.xml"},
        {"Templates\\..\\Esquemas\\v4", "/opt/host/bin/Esquemas/v4"},
        {"..\\..\\..\\..\\x", "/x"},
        {"/abs//x/", "/abs/x/"},
        {"/abs/x/.", "/abs/x/"},
        {"/abs/x/..", "/abs/"},
        {"/abs/.x/..y/x.", "/abs/.x/..y/x."},
        {"\\", "/opt/host/bin/"},
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(ExpandFileName(r.in), r.out) << r.in;
    EXPECT_FALSE(IsAbsolutePath("\\Templates"));
    EXPECT_TRUE(IsAbsolutePath("/abs/x"));
}

TEST(Paths, DriveAndSharePathsOfTheWindowsPlatform) {
    // A letter and a colon are enough, so C:log and D: count, while a digit before the colon does
    // not. A share needs two leading slashes of either kind; a single one belongs to the
    // application folder or the root.
    const std::pair<const char*, bool> rows[] = {
        {"C:\\NFe\\Log\\", true}, {"c:/nfe", true},    {"D:", true},
        {"C:log", true},            {"\\\\servidor\\nfe\\", true}, {"//servidor/nfe", true},
        {"\\Templates", false},     {"Log\\", false},      {"/var/nfe", false},
        {"1:\\x", false},           {"", false},
    };
    for (const auto& [path, windows] : rows) EXPECT_EQ(IsDriveOrSharePath(path), windows) << path;
}

TEST_F(BaseDirTest, RelativeBaseDirIsAnchoredAtTheCurrentDirectory) {
    test::TTempDir tmp;
    // The string keeps its NUL filling after the path, so it has to be passed on through c_str().
    std::string cwd(4096, '\0');
    ASSERT_TRUE(::getcwd(cwd.data(), cwd.size()));
    ASSERT_EQ(::chdir(tmp.Path().c_str()), 0);
    SetApplicationDir("host");
    const std::string expanded = ExpandFileName("Log\\");
    // Going back comes before the check, so later tests do not start in this temporary folder.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(expanded, tmp.Path() + "host/Log/");
}

TEST(Paths, NameHelpers) {
    // The extension starts at the last dot, so b.tar.gz gives .gz. The dir column drops the final
    // slash except for the root, where '/' must stay. Backslashes come out as slashes.
    struct Row {
        const char* in;
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } rows[] = {
        {"C\\a\\nota.xml", "C/a/", "C/a", "nota.xml", ".xml"},
        {"/a/b.tar.gz", "/a/", "/a", "b.tar.gz", ".gz"},
        {"/nota", "/", "/", "nota", ""},
        {"nota", "", "", "nota", ""},
        {"/a/b/", "/a/b/", "/a/b", "", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ExtractFilePath(r.in), r.path) << r.in;
        EXPECT_EQ(ExtractFileDir(r.in), r.dir) << r.in;
        EXPECT_EQ(ExtractFileName(r.in), r.name) << r.in;
        EXPECT_EQ(ExtractFileExt(r.in), r.ext) << r.in;
    }
    EXPECT_EQ(ChangeFileExt("a\\b.xml", ".pdf"), "a/b.pdf");
    EXPECT_EQ(ChangeFileExt("a/b", ".pdf"), "a/b.pdf");
    EXPECT_EQ(IncludeTrailingPathDelimiter("Log\\"), "Log/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("Log"), "Log/");
    // A slash added to an empty path would turn 'no folder' into the root.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    // Separators on both sides of the joint become one.
    EXPECT_EQ(JoinPath("/a\\", "\\b.xml"), "/a/b.xml");
}

TEST(Paths, FindPathNoCase) {
    test::TTempDir tmp;
    ASSERT_TRUE(ForceDirectories(tmp / "Templates/Vm50a/DANFE"));
    test::WriteFile(tmp / "Templates/Vm50a/DANFE/Retrato.rtm", "x");
    // Folders and file are matched without regard to case, and the result has the spelling found
    // on disk. A slash at the end is kept. A part that does not exist, here Vm60, gives an empty
    // string.
    struct Row { std::string in, out; } rows[] = {
        {tmp / "templates\\VM50A\\Danfe\\retrato.RTM", tmp / "Templates/Vm50a/DANFE/Retrato.rtm"},
        {tmp / "TEMPLATES/vm50a/danfe/", tmp / "Templates/Vm50a/DANFE/"},
        {tmp / "Templates/Vm50a/DANFE/Retrato.rtm", tmp / "Templates/Vm50a/DANFE/Retrato.rtm"},
        {tmp / "Templates/Vm60/danfe/retrato.rtm", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(FindPathNoCase(r.in), r.out) << r.in;
}

TEST(Paths, ListingMatchesMasksAndNeverEntersLinkedFolders) {
    test::TTempDir tmp;
    ASSERT_TRUE(ForceDirectories(tmp / "sub/deeper"));
    for (const char* f : {"a.XML", "b.xml", "c.txt", "sub/d.xml", "sub/deeper/e.xml"})
        test::WriteFile(tmp / f, "x");
    // Both folder links point back into the tree, so a walk that followed them would not end.
    ASSERT_EQ(::symlink(".", (tmp / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("..", (tmp / "sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("b.xml", (tmp / "link.xml").c_str()), 0);

    EXPECT_EQ(ListDirectory(tmp.Path(), "*.xml"),
              (std::vector<std::string>{"a.XML", "b.xml", "link.xml"}));
    // loop leads to a folder but is a link, so it is left out. *.* also matches names without a
    // dot, such as sub.
    EXPECT_EQ(ListDirectory(tmp.Path(), "*.*", true), (std::vector<std::string>{"sub"}));

    // A recursive walk over the listing ends, and finds each real file once.
    std::vector<std::string> found;
    std::function<void(const std::string&, int)> walk = [&](const std::string& dir, int depth) {
        // ASSERT returns from this call of the lambda alone, which is enough to stop the descent.
        ASSERT_LT(depth, 10) << "walk entered a link loop at " << dir;
        for (const auto& f : ListDirectory(dir, "*.xml")) found.push_back(dir + f);
        for (const auto& d : ListDirectory(dir, "*", true)) walk(dir + d + "/", depth + 1);
    };
    walk(tmp.Path(), 0);
    // The three names listed above, then d.xml and e.xml.
    EXPECT_EQ(found.size(), 5u);

    // ? stands for one character and not one byte, so it matches é. Case is ignored for accented
    // letters too. The mask must cover the whole name, so a.xml.bak does not match *.xml.
    struct Row { const char* name; const char* mask; bool match; } masks[] = {
        {"NFe.XML", "*.xml", true},   {"a.xml", "?.xml", true},
        {"ab.xml", "?.xml", false},   {"ação.txt", "AÇÃO.*", true},
        {"é.x", "?.x", true},         {"noext", "*.*", true},
        {"a.xml.bak", "*.xml", false}, {"35-nfe.xml", "*-nfe*", true},
    };
    for (const auto& r : masks) EXPECT_EQ(MatchesMask(r.name, r.mask), r.match) << r.name;
}

TEST(Paths, PrivateTempDirIsClosedAndChecked) {
    const std::string dir = PrivateTempDir();
    EXPECT_EQ(ModeOf(dir), 0700u);
    // The slashes and '..' in the name must not lead out of the private folder, and asking twice
    // for the same name must give two folders.
    const std::string a = CreateUniqueTempDir("call/../x");
    const std::string b = CreateUniqueTempDir("call/../x");
    EXPECT_NE(a, b);
    for (const auto& d : {a, b}) {
        // rfind with position 0 looks at the start alone, so this is a prefix test.
        EXPECT_EQ(d.rfind(dir, 0), 0u) << d;
        EXPECT_EQ(d.find("/../"), std::string::npos) << d;
        EXPECT_EQ(ModeOf(d), 0700u);
        RemoveDir(d);
    }

    // A folder of that name that is open to others, another user's, or a link is refused.
    test::TTempDir tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied now, because changing the environment may invalidate the pointer from getenv.
    const std::string saved = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string mine = tmp / ("zeb-" + std::to_string(::getuid()));
    // The umask narrows the mode given to mkdir, so chmod sets 0777 afterwards. The link leads to
    // a folder the user owns, so the link itself must be the reason for refusal. Only root can
    // give a folder away, so other users test one that the group can read.
    const std::function<void()> plants[] = {
        [&] { ::mkdir(mine.c_str(), 0777), ::chmod(mine.c_str(), 0777); },
        [&] { ::symlink(tmp.Path().c_str(), mine.c_str()); },
        [&] {
            ::mkdir(mine.c_str(), 0700);
            if (::getuid() == 0) (void)!::chown(mine.c_str(), 65534, 65534);
            else ::chmod(mine.c_str(), 0750);
        },
    };
    // unlink clears the planted link and rmdir the planted folders, so the next round finds the
    // name free.
    for (const auto& plant : plants) {
        plant();
        EXPECT_THROW(PrivateTempDir(), EInOutError);
        ::unlink(mine.c_str());
        ::rmdir(mine.c_str());
    }
    // TMPDIR was changed after the first call, so the folder cannot be remembered from then.
    EXPECT_EQ(PrivateTempDir(), mine + "/");
    if (oldTmp) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

TEST(Files, SaveIsAtomicAndKeepsNarrowModes) {
    test::TTempDir tmp;
    const std::string f = tmp / "nfeConfig.ini";
    SaveStringToFile(f, "old content");
    EXPECT_EQ(ModeOf(f), 0644u);

    // A write that fails half-way (the file-size limit) leaves the old file whole.
    WithFileSizeLimit(4096, [&] {
        EXPECT_THROW(SaveStringToFile(f, std::string(100000, 'x')), EInOutError);
    });
    EXPECT_EQ(test::ReadFile(f), "old content");
    // The failed save must not leave a partial file beside the old one.
    EXPECT_EQ(ListDirectory(tmp.Path(), "*"), (std::vector<std::string>{"nfeConfig.ini"}));

    ::chmod(f.c_str(), 0600);
    SaveStringToFile(f, "new");
    // The narrower mode of the existing file wins over the 0644 a new file gets.
    EXPECT_EQ(ModeOf(f), 0600u);
    SaveStringToFile(tmp / "secret", "s", 0600);
    EXPECT_EQ(ModeOf(tmp / "secret"), 0600u);
    EXPECT_EQ(test::ReadFile(f), "new");
    EXPECT_THROW(SaveStringToFile(tmp / "missing/x", "x"), EInOutError);
}

TEST(Files, AppendRenameAndLoad) {
    test::TTempDir tmp;
    const std::string log = tmp / "nfe_exception.log";
    AppendLineToFile(log, "um");
    AppendLineToFile(log, "dois");
    EXPECT_EQ(test::ReadFile(log), "um\r\ndois\r\n");
    EXPECT_TRUE(TryAppendToFile(log, "x"));
    // The Try form reports failure by its result, where AppendLineToFile raises.
    EXPECT_FALSE(TryAppendToFile(tmp / "missing/x.log", "x"));
    EXPECT_THROW(AppendLineToFile(tmp / "missing/x.log", "x"), EInOutError);

    test::WriteFile(tmp / "a", "A");
    test::WriteFile(tmp / "b", "B");
    EXPECT_FALSE(RenameFile(tmp / "a", tmp / "b"));  // never replaces
    EXPECT_EQ(test::ReadFile(tmp / "b"), "B");
    EXPECT_TRUE(RenameFile(tmp / "a", tmp / "c"));
    EXPECT_FALSE(FileExists(tmp / "a"));

    test::WriteFile(tmp / "bom.txt", "\xEF\xBB\xBFol\xC3\xA1");
    test::WriteFile(tmp / "ansi.txt", "Servi\xE7o");
    EXPECT_EQ(LoadTextFile(tmp / "bom.txt"), "olá");
    // The byte E7 followed by 'o' is not valid UTF-8, so text without a mark is then read as one
    // byte per letter.
    EXPECT_EQ(LoadTextFile(tmp / "ansi.txt"), "Serviço");
    // UTF-16 after its byte-order mark, either byte order, with a pair of surrogates.
    test::WriteFile(tmp / "le.txt", std::string("\xFF\xFEo\0l\0\xE1\0\x3D\xD8\x00\xDE", 12));
    // The length is given because the text holds NUL bytes: two for the mark and two for each of
    // the three letters make 8.
    test::WriteFile(tmp / "be.txt", std::string("\xFE\xFF\0o\0l\0\xE1", 8));
    // The last four bytes of le.txt are the pair D83D DE00, low byte first. Together they are one
    // character, which takes the four bytes F0 9F 98 80 in UTF-8.
    EXPECT_EQ(LoadTextFile(tmp / "le.txt"), "olá\xF0\x9F\x98\x80");
    EXPECT_EQ(LoadTextFile(tmp / "be.txt"), "olá");
    EXPECT_THROW(LoadFileToString(tmp / "none.txt"), EInOutError);
    EXPECT_EQ(FileSize(tmp / "ansi.txt"), 7);
    EXPECT_EQ(FileSize(tmp / "none.txt"), -1);
}

TEST(Files, MovedAsideCopiesAreFoundNewestFirst) {
    test::TTempDir tmp;
    const std::string log = tmp / "1-env-lot.xml";
    for (const char* versao : {"A", "B", "C", "D"}) {
        // In the first round there is no file yet, and the call must accept that. Later rounds put
        // the number before the first '-', so A becomes 1~1-env-lot.xml, and D stays under the
        // plain name.
        MoveFileAside(log);
        test::WriteFile(log, versao);
    }
    // Names that only look alike are not copies of this log.
    for (const char* outro : {"1~x-env-lot.xml", "11~1-env-lot.xml", "1~1-rec.xml", "2~1-env-lot.xml"})
        test::WriteFile(tmp / outro, "?");
    std::vector<std::string> conteudos;
    for (const std::string& copia : FilesMovedAside(log)) conteudos.push_back(test::ReadFile(copia));
    EXPECT_EQ(conteudos, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(test::ReadFile(log), "D");
    EXPECT_EQ(FilesMovedAside(tmp / "9-env-lot.xml"), std::vector<std::string>{});
    // A name without "-" takes its "~N" before the extension.
    test::WriteFile(tmp / "lista.ini", "1");
    MoveFileAside(tmp / "lista.ini");
    EXPECT_EQ(FilesMovedAside(tmp / "lista.ini"), std::vector<std::string>{tmp / "lista~1.ini"});
}

// A name moved aside again and again keeps every copy under a number of its own, newest
// largest, also when copies made by an earlier process are already there or another writer
// takes a number first.
TEST(Files, MovedAsideNumbersStayFreeAndInOrder) {
    test::TTempDir tmp;
    const std::string log = tmp / "-sta.xml";
    // The numbers 1 to 37 are taken before the first move, so the next copy must be 38.
    for (int i = 1; i <= 37; ++i) test::WriteFile(tmp / ("~" + std::to_string(i) + "-sta.xml"), "old");
    test::WriteFile(log, "1");
    MoveFileAside(log);
    EXPECT_EQ(test::ReadFile(tmp / "~38-sta.xml"), "1");
    test::WriteFile(tmp / "~39-sta.xml", "outro");  // another writer's copy
    test::WriteFile(tmp / "~40-sta.xml", "outro");
    // With 39 and 40 taken by the other writer, these two rounds must skip to 41 and 42 and
    // overwrite nothing.
    for (const char* versao : {"2", "3"}) {
        test::WriteFile(log, versao);
        MoveFileAside(log);
    }
    EXPECT_EQ(test::ReadFile(tmp / "~39-sta.xml"), "outro");
    EXPECT_EQ(test::ReadFile(tmp / "~40-sta.xml"), "outro");
    EXPECT_EQ(test::ReadFile(tmp / "~41-sta.xml"), "2");
    EXPECT_EQ(test::ReadFile(tmp / "~42-sta.xml"), "3");
    EXPECT_FALSE(FileExists(log));
    const std::vector<std::string> copias = FilesMovedAside(log);
    // The 37 old copies, number 38, the other writer's two and the last two make 42. Order is by
    // number; as text, ~9 would come before ~42.
    ASSERT_EQ(copias.size(), 42u);
    EXPECT_EQ(copias.front(), tmp / "~42-sta.xml");
    // A folder that cannot take the copy raises and keeps the file.
    const std::string fechada = tmp / "fechada/";
    ForceDirectories(fechada);
    test::WriteFile(fechada + "a-sta.xml", "x");
    ::chmod(fechada.c_str(), 0500);
    // Root can write here in spite of the mode, so the test asks for the actual access.
    if (::access((fechada + ".").c_str(), W_OK) != 0) {
        EXPECT_THROW(MoveFileAside(fechada + "a-sta.xml"), EInOutError);
        EXPECT_EQ(test::ReadFile(fechada + "a-sta.xml"), "x");
    }
    ::chmod(fechada.c_str(), 0700);
}

TEST(Files, ProcessAndThreadIds) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(::getpid()));
    // On Linux the first thread has the id of its process, so this holds while the tests run on
    // the main thread.
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentProcessId());  // the main thread
    uint32_t other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentProcessId());
    const uint64_t t0 = GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Just a lower bound is checked, since sleep_for may last longer than asked.
    EXPECT_GE(GetTickCount64() - t0, 20u);
}

}  // namespace zeb
