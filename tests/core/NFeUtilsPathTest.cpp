/*
 * Checks how the path helpers resolve, normalise and walk folders on a real directory tree. SetUp
 * makes a temporary folder the application directory, against which relative paths are resolved,
 * and TearDown puts the previous one back so that no later test inherits it. A second temporary
 * folder outside that base serves for absolute paths, links and the walk tree. Many expected
 * values depend on whether a path exists, so the folders must be created before the helpers are
 * called.
 */
#include <unistd.h>

#include <string>

#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb {
namespace {

using test::RaisedBy;

// A base directory of its own with Log/, Templates/x.txt and Esquemas/Vm50a/.
class NFeUtilsPath : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the switch, since the next call replaces the value that TearDown restores.
        fOldBase = ApplicationDir();
        SetApplicationDir(fBase.Path());
        ASSERT_TRUE(ForceDirectories(fBase / "Log") && ForceDirectories(fBase / "Esquemas/Vm50a"));
        ASSERT_TRUE(ForceDirectories(fBase / "Templates"));
        test::WriteFile(fBase / "Templates/x.txt", "x");
    }
    void TearDown() override { SetApplicationDir(fOldBase); }

    // Members outlive TearDown, so the application directory has been restored by the time these
    // are destroyed.
    test::TTempDir fBase{"nfeutils-base"};
    test::TTempDir fOther{"nfeutils-other"};
    std::string fOldBase;
};

TEST_F(NFeUtilsPath, ExpandPath) {
    const std::string& base = fBase.Path();
    struct TRow {
        std::string in, out;
        bool folder;  // whether ExpandPath tells that it saw a folder there
    } rows[] = {
        {"", "", false},
        {"Log\\", base + "Log/", true},
        {"Log", base + "Log/", true},
        {"\\Templates\\x.txt", base + "Templates/x.txt", false},
        {"Templates", base + "Templates/", true},
        {"Nope\\", base + "Nope/", false},
        {"\\Templates\\x.txt\\", base + "Templates/x.txt/", false},
        // Absolute paths are never put below the base directory.
        {fOther.Path(), fOther.Path(), true},
        {fOther.Path().substr(0, fOther.Path().size() - 1), fOther.Path(), true},
        {fOther / "missing", fOther / "missing", false},
        {"\\\\server\\share", "//server/share", false},
    };
    for (const TRow& r : rows) {
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails.
        bool folder = !r.folder;
        EXPECT_EQ(ExpandPath(r.in, &folder), r.out) << r.in;
        EXPECT_EQ(folder, r.folder) << r.in;
        EXPECT_EQ(ExpandPath(r.in), r.out) << r.in;
    }
    // An existing folder is put below the base, but a name that is not found comes back unchanged.
    EXPECT_EQ(ExpandPathFull("Log"), base + "Log/");
    EXPECT_EQ(ExpandPathFull("missing"), "missing");
    EXPECT_EQ(GetActualDir(test::LogDir()), base);
}

TEST_F(NFeUtilsPath, MissingBaseDirectory) {
    const std::string gone = fOther / "gone/";
    ASSERT_TRUE(ForceDirectories(gone));
    // The folder has to vanish after it became the base, so that GetActualDir itself meets the
    // missing directory.
    SetApplicationDir(gone);
    ASSERT_TRUE(RemoveDir(gone));
    const test::TRaised raised = RaisedBy([] { GetActualDir(test::LogDir()); });
    EXPECT_EQ(raised.ClassName, "EzebNFeDirNotFoundException");
    EXPECT_EQ(raised.Message, "Não foi possível encontrar o Diretório Atual: " + gone);
}

TEST_F(NFeUtilsPath, FoldersAndLinks) {
    ASSERT_EQ(::symlink((fBase / "Log").c_str(), (fOther / "toLog").c_str()), 0);
    // symlink does not check its target, so this succeeds and leaves a dangling link.
    ASSERT_EQ(::symlink((fBase / "none").c_str(), (fOther / "broken").c_str()), 0);
    EXPECT_TRUE(zebDirectoryExists(fBase / "Log"));
    EXPECT_TRUE(zebDirectoryExists(fOther / "toLog"));
    EXPECT_FALSE(zebDirectoryExists(fOther / "broken"));
    EXPECT_FALSE(zebDirectoryExists(fBase / "Templates/x.txt"));
    EXPECT_FALSE(zebDirectoryExists(fBase / "Templates/x.txt/y"));
    EXPECT_FALSE(zebDirectoryExists(""));

    struct TRow {
        std::string in, out;
    } rows[] = {
        {fBase / "Log", fBase / "Log/"},
        {fBase / "Log/", fBase / "Log/"},
        {fBase / "Templates/x.txt", fBase / "Templates/x.txt"},
        {"", ""},
    };
    // A copy of the row, because FixSlash changes its argument in place.
    for (TRow r : rows) {
        FixSlash(r.in);
        EXPECT_EQ(r.in, r.out);
    }
}

// The path is cut at the version folder, and a slash is added if what is left exists:
// Esquemas\vm50a\pl_008i2 below the base becomes Esquemas/, while C:\NFe\Esquemas stays bare. In
// /x/vm60/vm30/ the cut falls at vm30, although vm60 comes first in the path.
TEST_F(NFeUtilsPath, RemoveManualVersionFolder) {
    struct TRow {
        std::string in, out;
    } rows[] = {
        {fBase / "Esquemas/Vm50a/", fBase / "Esquemas/"},
        {fBase / "Esquemas\\vm50a\\pl_008i2", fBase / "Esquemas/"},
        {"C:\\NFe\\Esquemas\\VM40\\x", "C:\\NFe\\Esquemas"},
        {"/x/vm60/vm30/", "/x/vm60"},  // the versions are looked for in order
        {fBase / "Log", fBase / "Log/"},
    };
    for (TRow r : rows) {
        RemoveVersaoManualDoPath(r.in);
        EXPECT_EQ(r.in, r.out);
    }
}

TEST_F(NFeUtilsPath, FolderWalkNeverLoops) {
    const std::string root = fOther / "walk/";
    ASSERT_TRUE(ForceDirectories(root + "sub/deeper"));
    for (const char* f : {"a.xml", "b.txt", "sub/c.xml", "sub/deeper/d.XML"})
        test::WriteFile(root + f, f);
    // A link back to the root below it would make the walk endless if it were followed.
    ASSERT_EQ(::symlink(root.c_str(), (root + "sub/back").c_str()), 0);

    TStringList list;
    // Shows that the walk appends to the list instead of clearing it.
    list.Add("kept");
    PercorrerArquivos(root.substr(0, root.size() - 1), "*.xml", false, list, test::LogDir());
    EXPECT_EQ(list.Text(), "kept\r\n" + root + "a.xml\r\n");

    list.Clear();
    // The mask ignores case, so d.XML matches *.xml.
    PercorrerArquivos(root, "*.xml", true, list, test::LogDir());
    EXPECT_EQ(list.Text(), root + "a.xml\r\n" + root + "sub/c.xml\r\n" + root +
                               "sub/deeper/d.XML\r\n");

    list.Clear();
    PercorrerArquivos(fOther / "missing", "*.*", true, list, test::LogDir());
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace zeb
