/*
 * Covers the naming and keeping of log files, the events fired for each exchange, and the path and
 * file helpers. Repeated Log() calls under one name show that earlier content is set aside, not
 * overwritten, and that content is still reported when saving is off.
 */
#include <gtest/gtest.h>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorGovUtils.h"
#include "platform/velkor/VelkorLog.h"
#include "support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

TEST(VelkorLog, FileNamesAreSanitisedAndDeterministic) {
    EXPECT_EQ(GetLogFileName("env-lot", "123"), "123-env-lot.xml");
    // Slashes and the space are dropped while dots stay, so the id becomes "....etcxy" and can no
    // longer lead into another folder.
    EXPECT_EQ(GetLogFileName("rec", "../../etc/x y"), "....etcxy-rec.xml");
    EXPECT_EQ(GetLogFileName("ped-sta", ""), "-ped-sta.xml");
}

TEST(VelkorLog, LogKeepsEveryExchangeAndFiresTheEventsInOrder) {
    test::TTempDir dir;
    TGovUtilsCore utils;
    // Both handlers append to one list, so the order between the two events is checked too. OnLog
    // receives the full path, OnLogContent the bare file name.
    std::vector<std::string> events;
    utils.OnLog = [&](const std::string& n, const std::string& id, const std::string& f) {
        events.push_back("log " + n + " " + id + " " + f);
    };
    utils.OnLogContent = [&](const std::string& n, const std::string& id, const std::string& f,
                             const std::string& c) { events.push_back("content " + n + " " + id + " " + f + " " + c); };
    std::string folder = dir / "Log";
    utils.Log("<a/>", "env-lot", "42", "", folder);
    // Same name and id, hence the same file name: the first file moves to 42~1 and this content
    // takes the plain name.
    utils.Log("<b/>", "env-lot", "42", "", folder);
    utils.SetSaveLogToFile(false);
    utils.Log("<c/>", "env-lot", "42", "", folder);

    std::string file = folder + "/42-env-lot.xml";
    EXPECT_EQ(test::ReadFile(file), "<b/>");
    EXPECT_EQ(ListDirectory(folder, "*-env-lot.xml"),
              (std::vector<std::string>{"42-env-lot.xml", "42~1-env-lot.xml"}));
    EXPECT_EQ(test::ReadFile(folder + "/42~1-env-lot.xml"), "<a/>");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "log env-lot 42 " + file, "content env-lot 42 42-env-lot.xml <a/>",
                          "log env-lot 42 " + file, "content env-lot 42 42-env-lot.xml <b/>",
                          "content env-lot 42 42-env-lot.xml <c/>"}));
    // Saving is on again, so the next two calls really try to write and must be refused.
    utils.SetSaveLogToFile(true);
    EXPECT_THROW(utils.Log("x", "rec", "1", "../escape.xml", folder), EServerError);
    EXPECT_THROW(utils.Log("x", "rec", "1", "", ""), EServerError);
}

}  // namespace
}  // namespace zeb::velkor

#include <sys/stat.h>
#include <unistd.h>

#include "platform/velkor/VelkorFiles.h"

namespace zeb::velkor {
namespace {

TEST(VelkorFiles, PathsAndTheTemporaryFolder) {
    std::string tmp = GetSpecialDirectories(1);
    struct stat st {};
    ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
    // Access for the owner alone, together with the owner check below, keeps other users out of
    // the temporary files.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_THROW(GetSpecialDirectories(2), EServerError);

    EXPECT_EQ(ExpandPath("Log\\sub\\"), ApplicationDir() + "Log/sub/");
    EXPECT_EQ(ExpandPath(""), "");
    test::TTempDir dir;
    // Path() ends with a slash. Without it, FixSlash must add one for an existing folder but leave
    // a missing path unchanged.
    std::string bare = dir.Path().substr(0, dir.Path().size() - 1);
    EXPECT_EQ(FixSlash(bare), dir.Path());
    EXPECT_EQ(FixSlash(dir / "missing"), dir / "missing");
    AppendToFile("one", dir / "a.txt");
    AppendToFile("two", dir / "a.txt");
    EXPECT_EQ(LoadFromFile(dir / "a.txt"), "one\r\ntwo\r\n");
    // The byte order mark is dropped, and the invalid byte FF becomes U+FFFD, which is EF BF BD in
    // UTF-8.
    test::WriteFile(dir / "b.txt", "\xEF\xBB\xBF" "ok\xff");
    EXPECT_EQ(LoadFromFileUTF8(dir / "b.txt"), "ok\xEF\xBF\xBD");
    EXPECT_THROW(LoadFromFile(dir / "none.txt"), EServerError);
}

}  // namespace
}  // namespace zeb::velkor
