/*
 * Validates documents against the installed XSD sets and tests how schemas are found, confined to
 * their folder, cached and shared between threads. ValidateSchema() returns normally for a valid
 * document and raises EServerError both for a mismatch and for a schema it cannot load, so tests
 * tell the two apart by message. TGovUtilsCore offers the same check as an object that keeps the
 * errors of its latest validation. Where a schema has to change or lie in the wrong place, small
 * ones are written to a temporary folder.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/NFeFixtures.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebIniFiles.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorGovUtils.h"
#include "platform/velkor/VelkorSchema.h"
#include "support/zebTestSupport.h"

namespace zeb::velkor {
namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

std::string InstalledSchemas() { return test::SourceDir() + "schemas/vm60/"; }

TEST(VelkorSchema, AuthorisedNoteValidatesAndAMissingFieldIsReportedWithItsLine) {
    TGovUtilsCore utils;
    std::string proc = test::BuildNFeProc(test::NFeKey(7), 2);
    // The same note must pass both sets, so an installed schema that is stricter than its
    // reference shows up here.
    for (const std::string& dir : {InstalledSchemas(), test::ReferenceSchemaDir()}) {
        EXPECT_EQ(utils.ValidateSchema(proc, kNs, dir + "procNFe_v4.00.xsd"), "") << dir;
        EXPECT_EQ(utils.ValidatorErrors(), "");
    }

    // One mandatory field removed, the document spread over lines so the line is telling.
    std::string broken = ReplaceAll(ReplaceAll(proc, "<natOp>VENDA</natOp>", ""), "><", ">\n<");
    EXPECT_THROW(utils.ValidateSchema(broken, kNs, InstalledSchemas() + "procNFe_v4.00.xsd"),
                 EServerError);
    const std::string& errors = utils.ValidatorErrors();
    EXPECT_NE(errors.find("line "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("line 0:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("natOp"), std::string::npos) << errors;

    // The errors belong to one validation: the next good one clears them.
    utils.ValidateSchema(proc, kNs, InstalledSchemas() + "procNFe_v4.00.xsd");
    EXPECT_EQ(utils.ValidatorErrors(), "");
}

TEST(VelkorSchema, EveryMappedCommandNamesAnInstalledSchemaThatLoads) {
    const char* const commands[] = {
        "STATUS", "ENVIO", "CONSULTANF", "CONSULTARECIBO", "INUTILIZACAO", "CONSULTACADASTRO",
        "XMLDESTINATARIO", "ENVIOCCE", "ENVIOCANCEVENTO", "ENVIOMANDEST", "ENVIOCOMPROVANTEENTREGA",
        "CANCELACOMPROVANTEENTREGA", "ENVIOATORINTERESSADO", "ENVIAPEDIDOPRORROGACAO",
        "CONSULTADESTINADAS", "DISTRIBUICAODFE", "DOWNLOADNFE"};
    for (const char* version : {"vm60", "vm50a"}) {
        std::string dir = test::SourceDir() + "schemas/" + version + "/";
        TMemIniFile mapping(dir + "Mapping.txt");
        for (const char* command : commands) {
            // Each schema folder has its own mapping from command to file name, so a command must
            // be present in both versions.
            std::string file = mapping.ReadString("ValidarXML", command, "");
            ASSERT_FALSE(file.empty()) << version << " " << command;
            std::string errors;
            try {  // a foreign root element: the schema must load, the document must fail
                ValidateSchema("<unmapped/>", kNs, dir + file, errors);
                ADD_FAILURE() << file;
            } catch (const EServerError& e) {
                // This wording shows that the schema loaded and the document was rejected; a
                // missing or broken schema would fail with another text.
                EXPECT_NE(std::string(e.what()).find("does not match"), std::string::npos)
                    << version << " " << command << ": " << e.what();
            }
        }
    }
    // Checked apart from the list because it is required of vm60 only.
    EXPECT_NE(TMemIniFile(test::SourceDir() + "schemas/vm60/Mapping.txt")
                  .ReadString("ValidarXML", "CONSULTAGTIN", ""), "");
}

TEST(VelkorSchema, ByDirectoryReducesTheSchemaLocationToAFileOfThatDirectory) {
    TGovUtilsCore utils;
    std::string proc = test::BuildNFeProc(test::NFeKey(8));
    // Adds a schemaLocation pair, namespace then location, to the root element. It relies on
    // nfeProc opening with exactly this text: otherwise nothing is replaced and the document names
    // no schema.
    auto located = [&](const std::string& location) {
        return ReplaceAll(proc, "<nfeProc xmlns=\"" + kNs + "\"",
                          "<nfeProc xmlns=\"" + kNs +
                              "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                              " xsi:schemaLocation=\"" + kNs + " " + location + "\"");
    };
    // Backslashes count as separators too: the Windows path shrinks to procNFe_v4.00.xsd, which
    // the given folder contains.
    EXPECT_EQ(utils.ValidateSchemaByDirectory(located("C:\\x\\procNFe_v4.00.xsd"), InstalledSchemas()), "");
    // A location outside the directory is only a file name, looked for inside it.
    test::TTempDir outside;
    // The file does exist at the named place, so a "not found" error proves that the search stayed
    // inside the given directory.
    test::WriteFile(outside / "evil.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    EXPECT_THROW(utils.ValidateSchemaByDirectory(located(outside / "evil.xsd"), InstalledSchemas()),
                 EServerError);
    EXPECT_NE(utils.ValidatorErrors().find("evil.xsd not found"), std::string::npos);
    EXPECT_THROW(utils.ValidateSchemaByDirectory(proc, InstalledSchemas()), EServerError);  // names none
}

// A loopback listener that must see no connection.
class TSilentListener {
public:
    TSilentListener();
    ~TSilentListener();
    int Port() const { return fPort; }
    bool WasContacted() const;

private:
    int fFd = -1;
    int fPort = 0;
};

// The port is left at 0, so the system picks a free one and getsockname reads it back. The calls
// are chained so that each runs only after the one before it succeeded.
TSilentListener::TSilentListener() {
    // Non-blocking, so that accept returns at once when nobody has connected. Otherwise
    // WasContacted() would hang in the very case the test hopes for.
    fFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fFd < 0 || ::bind(fFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fFd, 4) != 0 || ::getsockname(fFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("loopback listener failed");
    fPort = ntohs(a.sin_port);
}

TSilentListener::~TSilentListener() {
    if (fFd >= 0) ::close(fFd);
}

// The kernel queues a connection even while nobody accepts it, so asking after the fact still
// finds it. Each call takes one connection off the queue, so a second call may answer differently.
bool TSilentListener::WasContacted() const {
    int c = ::accept(fFd, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
}

TEST(VelkorSchema, IncludesAndImportsLeavingTheSchemaFolderAreRefused) {
    test::TTempDir root;
    // The trailing slash is needed because file names are appended to dir directly.
    std::string dir = root / "schemas/";
    ASSERT_TRUE(ForceDirectories(dir));
    // A valid schema that really exists, so loading it can fail only because of where it lies.
    test::WriteFile(root / "outside.xsd",
                    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                    "<xs:element name=\"a\"/></xs:schema>");
    // Must be listening before the table is built, since the network row contains its port.
    TSilentListener net;
    struct TCase {
        const char* Name;
        std::string Include;
    } cases[] = {
        {"parent", "<xs:include schemaLocation=\"../outside.xsd\"/>"},
        {"absolute", "<xs:include schemaLocation=\"" + root / "outside.xsd" + "\"/>"},
        {"network", "<xs:import namespace=\"urn:x\" schemaLocation=\"http://127.0.0.1:" +
                        std::to_string(net.Port()) + "/x.xsd\"/>"},
    };
    for (const TCase& c : cases) {
        std::string xsd = dir + c.Name + ".xsd";
        test::WriteFile(xsd, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" + c.Include +
                                 "<xs:element name=\"b\"/></xs:schema>");
        std::string errors;
        try {
            ValidateSchema("<a/>", "", xsd, errors);
            ADD_FAILURE() << c.Name << ": the schema was loaded";
        } catch (const EServerError& e) {
            // An ordinary load failure would also raise, so the text has to name the folder rule
            // as the reason.
            EXPECT_NE(std::string(e.what()).find("outside the schema directory"), std::string::npos)
                << c.Name << ": " << e.what();
        }
    }
    // Refusing is not enough: it must happen before anything is fetched, or the listener would
    // hold a queued connection.
    EXPECT_FALSE(net.WasContacted());
}

// A kept schema is used only while its path still names the file it was parsed from.
TEST(VelkorSchema, AChangedSchemaFileOrARepointedLinkIsSeenOnTheNextValidation) {
    test::TTempDir root;
    // Each schema declares a single root element, so the document that is accepted reveals which
    // version is in use.
    auto schema = [](const char* element) {
        return std::string("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                           "<xs:element name=\"") + element + "\"/></xs:schema>";
    };
    auto accepts = [](const std::string& xsd, const std::string& xml) {
        std::string errors;
        try {
            ValidateSchema(xml, "", xsd, errors);
            return true;
        } catch (const EServerError&) {
            return false;
        }
    };
    ASSERT_TRUE(ForceDirectories(root / "um") && ForceDirectories(root / "dois"));
    test::WriteFile(root / "um/s.xsd", schema("a"));
    // The name is one character longer than in the other schema, so a rewrite changes the file
    // size even if the timestamps turn out equal.
    test::WriteFile(root / "dois/s.xsd", schema("bb"));
    // Three ways to reach a schema are tried: a plain file, a link to a file, and a path through a
    // linked folder. In the last two the path stays the same while the file behind it changes.
    const std::string file = root / "arquivo.xsd", link = root / "atalho.xsd";
    test::WriteFile(file, schema("a"));
    ASSERT_EQ(::symlink((root / "um/s.xsd").c_str(), link.c_str()), 0);
    const std::string folderLink = root / "pasta";
    ASSERT_EQ(::symlink((root / "um").c_str(), folderLink.c_str()), 0);
    // This first round gets each path into the cache; without it the second round could not reveal
    // a stale entry.
    for (const std::string& xsd : {file, link, folderLink + "/s.xsd"}) {
        EXPECT_TRUE(accepts(xsd, "<a/>")) << xsd;
        EXPECT_FALSE(accepts(xsd, "<bb/>")) << xsd;
    }
    test::WriteFile(file, schema("bb"));  // the same path, another content (of another size)
    // The old links go first, because symlink fails when the name already exists.
    for (const std::string& l : {link, folderLink}) ASSERT_EQ(::unlink(l.c_str()), 0);
    ASSERT_EQ(::symlink((root / "dois/s.xsd").c_str(), link.c_str()), 0);  // another file
    ASSERT_EQ(::symlink((root / "dois").c_str(), folderLink.c_str()), 0);  // another folder
    for (const std::string& xsd : {file, link, folderLink + "/s.xsd"}) {
        EXPECT_TRUE(accepts(xsd, "<bb/>")) << xsd;
        // Refusing the old element shows that the new schema replaced the old one and was not
        // added to it.
        EXPECT_FALSE(accepts(xsd, "<a/>")) << xsd;
    }
}

TEST(VelkorSchema, ParallelValidationsShareTheCachedSchema) {
    std::string lote = test::BuildEnviNFe({test::BuildNFe(test::NFeKey(1)), test::BuildNFe(test::NFeKey(2))});
    std::vector<std::thread> threads;
    // Each thread counts in its own element of a vector that is never resized, so no lock is
    // needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Repeating the validation lets first loading and later use of the cached schema
            // overlap between threads.
            for (int i = 0; i < 5; ++i) {
                std::string errors;
                try {
                    // Only EServerError is counted. Another exception would leave the thread
                    // function and end the whole process.
                    ValidateSchema(lote, kNs, InstalledSchemas() + "enviNFe_v4.00.xsd", errors);
                } catch (const EServerError&) {
                    ++failures[t];
                }
            }
        });
    // The counts may be read only after the joins, which make the threads' writes visible here.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace zeb::velkor
