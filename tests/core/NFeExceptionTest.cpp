/*
 * Checks the side effects of constructing an exception of the tree: a line goes to the log file of
 * its family and the global error handler is called, both before any catch block runs. The fixture
 * pins the clock and clears the handler, so a log file can be compared as exact text with what
 * Line() builds. A table with one row per class drives the main test. The remaining tests cover
 * the log directory argument, message formatting, failures inside the side effects, copies and the
 * family base classes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/zebNFeException.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "tests/support/zebTestSupport.h"

namespace zeb {
namespace {

// Classes under EzebNFeException, the data set branch included, write to the first file, and those
// under EzebNFeEventosException to the second. The plain root EzebException writes to neither.
const char* const kNFeLog = "nfe_exception.log";
const char* const kEventosLog = "nfeeventos_exception.log";

// A fixed clock and a clean handler for every test; both restored afterwards.
class NFeExceptionTest : public ::testing::Test {
protected:
    // The application directory is remembered because two tests redirect it, and a changed value
    // would otherwise reach the tests that follow.
    void SetUp() override {
        fOldBase = ApplicationDir();
        SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 42); });
        SetOnError(nullptr);
    }
    // Handlers installed by the tests capture locals of the test body by reference, so they must
    // be dropped before anything else can raise an exception.
    void TearDown() override {
        SetOnError(nullptr);
        SetClock(nullptr);
        SetApplicationDir(fOldBase);
    }
    // Builds the exact line expected for the pinned clock: 42 milliseconds are padded to "042"
    // after a colon, and the line ends in CRLF. The thread id is the caller's, so the exception
    // must be created on the same thread as the comparison.
    static std::string Line(const std::string& className, const std::string& msg) {
        return "[05/03/2024 14:07:09:042] " + std::to_string(GetCurrentThreadId()) + " - " +
               className + " : " + msg + "\r\n";
    }
    // Google Test builds a new fixture object for each test, so the log files in here hold only
    // lines of the current test.
    test::TTempDir fDir{"nfeexc"};
    std::string fOldBase;
};

// Erases the static type of an exception class. Throwing it and testing its parent both need the
// type at compile time, so they are kept as callables that a single loop can run over.
struct TLeafRow {
    std::string name;
    std::string log;
    std::function<void(const std::string& msg, const std::string& dir)> raise;
    std::function<bool(const EzebException&)> hasParent;
};

// Captures Leaf and Parent in two lambdas. The cast is done on a pointer because a failed pointer
// cast gives null, which becomes a plain false, whereas a failed reference cast would throw inside
// the check.
template <class Leaf, class Parent>
TLeafRow Row(const char* name, const char* log) {
    return {name, log, [](const std::string& msg, const std::string& dir) { throw Leaf(msg, dir); },
            [](const EzebException& e) { return dynamic_cast<const Parent*>(&e) != nullptr; }};
}

// The three macros pick the expected parent and log file. Stringizing the argument makes the
// expected name the class identifier itself, so ClassName() has to return exactly what the source
// spells. D rows have the data set class as parent but still log to the NF-e file.
#define N(Leaf) Row<Leaf, EzebNFeException>(#Leaf, kNFeLog)
#define D(Leaf) Row<Leaf, EzebNFeDataSetException>(#Leaf, kNFeLog)
#define E(Leaf) Row<Leaf, EzebNFeEventosException>(#Leaf, kEventosLog)

// A class is covered only if it is listed here by hand. The last row is spelled out without a
// macro because its parent, EzebNFeEventoDownloadNFeException, is neither of the usual family
// bases.
const std::vector<TLeafRow>& Leaves() {
    static const std::vector<TLeafRow> rows = {
        N(EzebNFeConfigException), N(EzebNFeSchemaNotFoundException),
        N(EzebNFeSchemaValidationException), N(EzebNFeReportNotFoundException),
        N(EzebNFeLogException), N(EzebNFeLogNotFoundException),
        N(EzebNFeCertificationException), N(EzebNFeAddressException),
        N(EzebNFeMaxSizeException), N(EzebNFeIndexException), N(EzebNFeReportException),
        N(EzebNFeLoadTemplateException), N(EzebNFeDanfeLoadINIException),
        N(EzebNFeEnviarNotaDestinatarioException), N(EzebNFeCheckParams),
        N(EzebNFeXmlDestinatario), N(EzebNFeNotaCanceladaDestinatario),
        N(EzebNFeEnviarNotaCanceladaDestinatario), N(EzebNFeEnviarManifestacaoDestinatario),
        N(EzebNFeVersaoManualException), N(EzebNFeVersaoEsquemaException),
        N(EzebNFEConvertDateException), N(EzebNFEConvertHoraException), N(EzebNFeCheckTXT),
        N(EzebChaveNFeException), N(EzebNFeIDInutilizacao), N(EzebNFeRuleException),
        N(EzebNFeValidadeAssinatura), N(EzebNFeConversaoXMLException),
        N(EzebNFeModoOperacaoException), N(EzebTipoConsultaException),
        N(EzebNFeDirNotFoundException), N(EzebNFeDataSetException), N(EzebNFeDPecException),
        N(EzebNFeGerarIdCCeException), N(EzebNFeExportarPreverDanfeException),
        N(EzebNFeOrmitexOCXException), N(EzebNFeComunicacaoValidadorNotaException),
        N(EzebSoapException), N(EzebFileNotFoundException), N(EzebCheckParams),
        N(EzebTemplateNotFoundException), N(EzebLogException),
        N(EzebSchemaValidationException), N(EzebCertStoreException),
        N(EzebSignatureException), N(EzebConfigINIException), N(EzebTrameloException),
        N(EzebNFeDeprecatedException), N(EzebNFeAutoUpdaterException),

        D(EzebDataSetException), D(EzebNFeDataSetLoadTemplateException),
        D(EzebDataSetLoadTemplateException), D(EzebNfeDataSetStateException),
        D(EzebNfeDataSetFileNotFoundException), D(EzebDataSetFileNotFoundException),
        D(EzebNfeDataSetConfigException), D(EzebNfeDataSetFieldNotFoundException),
        D(EzebDataSetFieldNotFoundException), D(EzebNFeConvTX2), D(EzebConvXmlException),

        E(EzebNFeEventosCNPJInvalidException), E(EzebNFeEventosCPFInvalidException),
        E(EzebNFeEventosCNPJCPFInvalidException), E(EzebNFeEventosIndNFeInvalidException),
        E(EzebNFeEventosIndEmiInvalidException), E(EzebNFeEventosUltNSUInvalidException),
        E(EzebNFeEventosFusoHorarioInvalidException),
        E(EzebNFeEventosDataHoraInvalidException), E(EzebNFeEventosUFInvalidException),
        E(EzebNFeEventosChaveInvalidException), E(EzebNFeEventosCodigoOrgaoInvalidException),
        E(EzebNFeEventosJustificativaInvalidException),
        E(EzebNFeEventosTipoEventoException), E(EzebNFeEventosNumeroProtException),
        E(EzebNFeEventoDownloadNFeException), E(EzebNFeEventosTpEmisInvalidException),
        E(EzebNFeDFeUFInvalidaException), E(EzebNFeDFeCNPJInvalidoException),
        E(EzebNFeDFeChaveInvalidaException), E(EzebNFeDFeCPFInvalidoException),
        E(EzebNFeDFeNSUInvalidaException), E(EzebNFeDescompactarXMLException),
        E(EzebNFeDFeException), E(EzebEventosException), E(EzebEventoCheckParams),
        E(EzebEventoFileNotFoundException), E(EzebEventoXmlDestinatario),
        E(EzebEventoMaxSizeException), E(EzebEventoInvalidSigner),
        E(EzebEventosAddressException), E(EzebEventoLogNotFoundException),
        E(EzebEventoReportException), E(EzebEventoRetException), E(EzebCCeReportException),

        Row<EzebNFeEventoDownloadLimitNotasException, EzebNFeEventoDownloadNFeException>(
            "EzebNFeEventoDownloadLimitNotasException", kEventosLog),
    };
    return rows;
}

#undef N
#undef D
#undef E

TEST_F(NFeExceptionTest, EveryLeafLogsToItsFamilyAndCallsOnErrorBeforeTheCatch) {
    for (const auto& row : Leaves()) {
        SCOPED_TRACE(row.name);
        // A directory per row keeps each log down to one line, since lines accumulate in a file,
        // and lets the check on the other family's file mean something.
        test::TTempDir dir("leaf");
        const std::string msg = "Falha em " + row.name;
        std::vector<std::string> seen;  // class names the handler saw, with the log already written
        // Runs while the exception is still being raised. At this point the last error must
        // already name the object and its log line must already be complete, so a handler can rely
        // on both.
        SetOnError([&](EzebException& e) {
            EXPECT_EQ(EzebException::LastError(), &e);
            EXPECT_EQ(test::ReadFile(dir / row.log), Line(row.name, msg));
            seen.push_back(e.ClassName());
        });
        bool caught = false;
        try {
            row.raise(msg, dir.Path());
        } catch (const EzebException& e) {
            caught = true;
            // Exactly one entry proves one handler call per raise, even though constructing a leaf
            // also runs the constructors of its base classes.
            ASSERT_EQ(seen, std::vector<std::string>{row.name});
            EXPECT_EQ(e.ClassName(), row.name);
            EXPECT_EQ(e.Message(), msg);
            EXPECT_TRUE(row.hasParent(e));
            EXPECT_EQ(EzebException::LastError(), &e);
        }
        EXPECT_TRUE(caught);
        EXPECT_EQ(EzebException::LastError(), nullptr);  // gone with the handled exception
        EXPECT_EQ(test::ReadFile(dir / row.log), Line(row.name, msg));
        // For a row logging to nfe_exception.log this yields nfeeventos_exception.log, and the
        // reverse. The comparison is by content because row.log is a std::string.
        const std::string other = row.log == kNFeLog ? kEventosLog : kNFeLog;
        EXPECT_FALSE(FileExists(dir / other));
    }
}

TEST_F(NFeExceptionTest, LogDirectoryForms) {
    const std::string nested = fDir / "semBarra";
    ASSERT_TRUE(ForceDirectories(nested));
    // Set with a trailing delimiter and before the folder exists; the folder must be there by the
    // time the first exception is built.
    SetApplicationDir(fDir / "base/");
    ASSERT_TRUE(ForceDirectories(fDir / "base"));
    struct {
        std::string given, file;
    } rows[] = {
        {"", fDir / "base/nfe_exception.log"},      // empty: the base directory
        {nested, nested + "/nfe_exception.log"},    // no trailing delimiter
        {nested + "/", nested + "/nfe_exception.log"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.given);
        // The last two rows resolve to the same file. Without the deletion the third would find
        // two lines and the exact comparison would fail.
        DeleteFile(r.file);
        // Nothing is thrown here: construction alone is enough to write the log.
        EzebNFeCheckParams e("Parametro invalido", r.given);
        EXPECT_EQ(test::ReadFile(r.file), Line("EzebNFeCheckParams", "Parametro invalido"));
    }
}

TEST_F(NFeExceptionTest, FormattedMessageIsLoggedAndCarried) {
    // The arguments mix an integer and a text, and the same formatted result must reach both
    // Message() and the log.
    EzebEventoCheckParams e("Sequencia %d invalida para %s", {21, "CCe"}, fDir.Path());
    EXPECT_EQ(e.Message(), "Sequencia 21 invalida para CCe");
    EXPECT_EQ(test::ReadFile(fDir / kEventosLog),
              Line("EzebEventoCheckParams", "Sequencia 21 invalida para CCe"));
    // A pattern that does not fit its arguments still gives the intended exception.
    EzebNFeConfigException bad("Valor %d", {"texto"}, fDir.Path());
    // "texto" cannot fill %d, so the message falls back to the raw pattern instead of a formatting
    // error taking the place of the exception.
    EXPECT_EQ(bad.Message(), "Valor %d");
}

// Two different classes of one family append to the same file in the order they are created.
TEST_F(NFeExceptionTest, LinesAccumulateInOneFile) {
    EzebNFeLogException first("primeira", fDir.Path());
    EzebSoapException second("segunda", fDir.Path());
    EXPECT_EQ(test::ReadFile(fDir / kNFeLog),
              Line("EzebNFeLogException", "primeira") + Line("EzebSoapException", "segunda"));
}

// Neither an unwritable log nor a failing handler may replace the exception being raised;
// a handler may itself create an exception of the tree.
TEST_F(NFeExceptionTest, FailuresInsideTheSideEffectsNeverReplaceTheException) {
    test::WriteFile(fDir / "arquivo", "x");
    // "arquivo" is a regular file, so no directory can exist beneath it and the log cannot be
    // written there, whatever the permissions.
    const std::string unwritable = fDir / "arquivo/sub";
    struct {
        const char* what;
        std::string dir;
        TOnErrorEvent handler;
    } rows[] = {
        {"unwritable log", unwritable, nullptr},
        {"throwing handler", fDir.Path(), [](EzebException&) { throw std::runtime_error("x"); }},
        {"handler raising the tree", fDir.Path(),
         [](EzebException& e) {
             // The class name test ends the recursion: creating the nested exception may call this
             // same handler again, and without the guard it would go on throwing.
             if (e.ClassName() != "EzebNFeLogException") throw EzebNFeLogException("aninhada", "");
         }},
        {"both", unwritable, [](EzebException&) { throw 42; }},
    };
    // The nested exception passes an empty directory, which means the application directory, so
    // that is pointed at the temporary folder.
    SetApplicationDir(fDir.Path());
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        SetOnError(r.handler);
        try {
            throw EzebCertStoreException("Certificado nao encontrado", r.dir);
        } catch (const EzebCertStoreException& e) {
            EXPECT_EQ(e.Message(), "Certificado nao encontrado");
            // Must still be the outer exception, although in one row the handler has created and
            // lost another one in the meantime.
            EXPECT_EQ(EzebException::LastError(), &e);
        } catch (...) {
            ADD_FAILURE() << "another exception replaced the intended one";
        }
    }
}

// Handlers that catch by value hold a copy: it must be the one the last error names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcatch-value"
TEST_F(NFeExceptionTest, CopiesNeitherLogNorCallTheHandlerAndTakeOverTheLastError) {
    int calls = 0;
    SetOnError([&](EzebException&) { ++calls; });
    try {
        EzebNFeAddressException named("Endereco nao encontrado", fDir.Path());
        throw named;  // the thrown object is a copy; the named one dies during unwinding
    } catch (EzebNFeAddressException caughtByValue) {  // and one more copy
        // Stops the test before the pointer is dereferenced two lines below.
        ASSERT_NE(EzebException::LastError(), nullptr);
        EXPECT_EQ(EzebException::LastError(), &caughtByValue);
        EXPECT_EQ(EzebException::LastError()->ClassName(), "EzebNFeAddressException");
    }
    // The named object, the thrown one and the caught one together count as one raise: one handler
    // call and, below, one log line.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(EzebException::LastError(), nullptr);
    EXPECT_EQ(test::ReadFile(fDir / kNFeLog),
              Line("EzebNFeAddressException", "Endereco nao encontrado"));
}
#pragma GCC diagnostic pop

TEST_F(NFeExceptionTest, FamiliesAndRootCanBeRaisedThemselves) {
    std::vector<std::string> seen;
    SetOnError([&](EzebException& e) { seen.push_back(e.ClassName()); });
    EzebNFeException nfe("Erro ao enviar NF-e: falha", fDir.Path());
    EzebNFeEventosException eventos("Erro no evento", fDir.Path());
    EzebException root("Sem familia", fDir.Path());
    // All three objects are alive at once, and the handler is called for the root as well, even
    // though it has no log.
    EXPECT_EQ(seen, (std::vector<std::string>{"EzebNFeException", "EzebNFeEventosException",
                                              "EzebException"}));
    EXPECT_EQ(test::ReadFile(fDir / kNFeLog), Line("EzebNFeException", nfe.Message()));
    EXPECT_EQ(test::ReadFile(fDir / kEventosLog),
              Line("EzebNFeEventosException", eventos.Message()));
    EXPECT_EQ(ListDirectory(fDir.Path(), "*").size(), 2u);  // the root has no log of its own
}

}  // namespace
}  // namespace zeb
