/*
 * Checks what each interface version posts and what it makes of the answer, using a fixture whose
 * fake service records the posts and returns a reply chosen by the test. Table rows pair a manual
 * version with a call and the expected address, envelope, action, result name and namespace.
 * NewIntf builds the interface for a row, and ExpectPosts runs the rows of the plain sends. The
 * later tests cover compressed sends, absent services, access keys, endpoint choice, templates and
 * unwrapping. Loops over rows build a new fixture each time, so recorded posts do not carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/zebNFE30Intf.h"
#include "core/zebNFE40Intf.h"
#include "core/zebNFE50Intf.h"
#include "core/zebNFE50aIntf.h"
#include "core/zebNFE60Intf.h"
#include "core/zebNFeException.h"
#include "core/zebNFeTemplates.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "tests/core/NFEInterfaceTestSupport.h"
#include "tests/support/NFeFixtures.h"

namespace zeb {
namespace {

using test::TWebServiceFixture;


// The interface keeps working on the data inside f, so f must outlive the result; callers declare
// the fixture first. Versions vm202a and vm30 share one class. The null return is reached only for
// a value outside the listed ones.
std::unique_ptr<TzebNFEInterface> NewIntf(TVersaoManual v, TWebServiceFixture& f) {
    TNFeData* d = &f.Data;
    switch (v) {
        case vm202a:
        case vm30: return std::make_unique<TzebNFE30Intf>(d, &f.Gov, &f.Utils);
        case vm40: return std::make_unique<TzebNFE40Intf>(d, &f.Gov, &f.Utils);
        case vm50: return std::make_unique<TzebNFE50Intf>(d, &f.Gov, &f.Utils);
        case vm50a: return std::make_unique<TzebNFE50aIntf>(d, &f.Gov, &f.Utils);
        case vm60: return std::make_unique<TzebNFE60Intf>(d, &f.Gov, &f.Utils);
    }
    return nullptr;
}

// ---- inputs and the bodies they give ---------------------------------------------------

const std::string kKey = "35240112345678000195550010000000011123456780";
const std::string kRecibo = "351000000000001";
// The registry query takes a finished element, not a bare number, and it goes into the body as it
// stands.
const std::string kDocumento = "<CNPJ>12345678000195</CNPJ>";
const std::string kGtin = "7891000315507";
const std::string kInut = "<?xml version=\"1.0\"?><inutNFe>\r\n<xJust>Falha & erro</xJust></inutNFe>";
// What kInut must become in the body: the short declaration and the CR LF are gone and the bare &
// is escaped, while the tags stay untouched.
const std::string kInutBody = "<inutNFe><xJust>Falha &amp; erro</xJust></inutNFe>";
const std::string kCanc = "<cancNFe><xJust>A & B</xJust></cancNFe>";
const std::string kCancBody = "<cancNFe><xJust>A &amp; B</xJust></cancNFe>";
const std::string kLote = "<enviNFe><idLote>1</idLote><NFe><xNome>Pao & Cia</xNome></NFe></enviNFe>";
// The lot number stays 1 although the calls pass "7" as their first argument, so these rows also
// show that the argument does not replace the number in the batch.
const std::string kLoteBody = "<enviNFe><idLote>1</idLote><NFe><xNome>Pao &amp; Cia</xNome></NFe></enviNFe>";

// The environment 2 and state 35 must agree with the fixture's default data; only the layout
// version varies between the rows.
std::string Status(const char* v) {
    return Format("<consStatServ xmlns=\"" NFE "\" versao=\"%s\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                  "<xServ>STATUS</xServ></consStatServ>", {v});
}
std::string Sit(const char* v) {
    return Format("<consSitNFe xmlns=\"" NFE "\" versao=\"%s\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"
                  "<chNFe>%s</chNFe></consSitNFe>", {v, kKey});
}
std::string Reci(const char* v) {
    return Format("<consReciNFe xmlns=\"" NFE "\" versao=\"%s\"><tpAmb>2</tpAmb><nRec>%s</nRec>"
                  "</consReciNFe>", {v, kRecibo});
}
// One text serves all versions: the registry query keeps versao 2.00 even in the rows of vm50a and
// vm60. It is built at start-up from kDocumento, which must stay above it, because strings at
// namespace scope are initialised in the order they are defined.
const std::string kCad = "<ConsCad xmlns=\"" NFE "\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ>"
                         "<UF>SP</UF>" + kDocumento + "</infCons></ConsCad>";
const std::string kGtinBody = "<consGTIN xmlns=\"" NFE "\" versao=\"1.00\"><GTIN>" + kGtin + "</GTIN></consGTIN>";

// ---- envelopes -------------------------------------------------------------------------

// State code and body in a header and body element of prefix P (the files of layout 2.00
// and the built-in texts of layout 3.10).
std::string WithHeader(const char* p, const char* service, const char* versao, const std::string& body,
                       const char* element = "nfeDadosMsg") {
    // The numbered places let one argument appear several times, so prefix and service are passed
    // once. The body is inserted as an argument, so a percent sign in it is not read as a format.
    return Format(DECL "<%0:s:Envelope" XSI_XSD " xmlns:%0:s=\"" SOAP12 "\"><%0:s:Header><nfeCabecMsg "
                  "xmlns=\"" WSDL "%1:s\"><cUF>35</cUF><versaoDados>%2:s</versaoDados></nfeCabecMsg>"
                  "</%0:s:Header><%0:s:Body><%3:s xmlns=\"" WSDL "%1:s\">%4:s</%3:s></%0:s:Body>"
                  "</%0:s:Envelope>",
                  {p, service, versao, element, body});
}
std::string Layout200(const char* service, const char* versao, const std::string& body) {
    return WithHeader("soap12", service, versao, body);
}
// Body in nfeDadosMsg of the service bound to prefix Q.
std::string Prefixed(const char* q, const char* service, const std::string& body) {
    // Unlike WithHeader, this has no XML declaration and an empty header. The state code and
    // layout version appear only where the body itself has them.
    return Format("<soap:Envelope xmlns:soap=\"" SOAP12 "\" xmlns:%0:s=\"" WSDL "%1:s\"><soap:Header/>"
                  "<soap:Body><%0:s:nfeDadosMsg>%2:s</%0:s:nfeDadosMsg></soap:Body></soap:Envelope>",
                  {q, service, body});
}

struct TCall {
    // Shown in traces, and compared by pointer with kCancelar.name in the unwrapping test. Copies
    // of a TCall keep the pointer, so rows must use the constants and not a new TCall with the
    // same text.
    const char* name;
    std::function<std::string(TzebNFEInterface&)> call;
};
const TCall kStatus{"StatusDoServico", [](TzebNFEInterface& i) { return i.StatusDoServico(); }};
const TCall kCancelar{"CancelarNF", [](TzebNFEInterface& i) { return i.CancelarNF(kCanc); }};
const TCall kConsultar{"ConsultarNF", [](TzebNFEInterface& i) { return i.ConsultarNF(kKey); }};
const TCall kInutilizar{"InutilizarNF", [](TzebNFEInterface& i) { return i.InutilizarNF(kInut); }};
const TCall kEnviar{"EnviarNF", [](TzebNFEInterface& i) { return i.EnviarNF("7", kLote, false); }};
const TCall kEnviarZip{"EnviarNF zip", [](TzebNFEInterface& i) { return i.EnviarNF("7", kLote, true); }};
const TCall kSincrono{"EnviarNFSincrono", [](TzebNFEInterface& i) { return i.EnviarNFSincrono("7", kLote, false); }};
const TCall kSincronoZip{"EnviarNFSincrono zip",
                         [](TzebNFEInterface& i) { return i.EnviarNFSincrono("7", kLote, true); }};
// The trailing underscore keeps it apart from kRecibo, the receipt number it sends.
const TCall kRecibo_{"ConsultarRecibo", [](TzebNFEInterface& i) { return i.ConsultarRecibo(kRecibo); }};
const TCall kCadastro{"ConsultarCadastro",
                      [](TzebNFEInterface& i) { return i.ConsultarCadastro("SP", kDocumento); }};
const TCall kGTIN{"ConsultarGTIN", [](TzebNFEInterface& i) { return i.ConsultarGTIN(kGtin); }};

struct TExpected {
    TVersaoManual versao;
    TCall call;
    std::string key, envelope, action, result, ns;
};

// Gives eight calls for each of four versions, 32 rows. The versions share service names and
// envelopes and differ in the server-list key and, for batches and voided ranges, in the layout
// version.
std::vector<TExpected> Layout200Cases() {
    std::vector<TExpected> cases;
    for (TVersaoManual v : {vm202a, vm30, vm40, vm50}) {
        // The comparison relies on the enum order, with vm202a and vm30 before vm40.
        std::string n = v <= vm30 ? "" : "2";  // the server-list names of 4.0 end in 2
        // Manual 3.0 sends layout 1.10 notes and voids ranges in layout 1.07.
        const char* lote = v <= vm30 ? "1.10" : "2.00";
        const char* inut = v <= vm30 ? "1.07" : "2.00";
        // Builds a row from the parts that vary. For vm40 the status row gets the key
        // NfeStatusServico2, and its action is the service namespace, a slash and
        // nfeStatusServicoNF2. An empty op drops the slash too, leaving the namespace alone as the
        // action.
        auto row = [&](TCall c, const char* key, const char* service, const char* versao,
                       const std::string& body, const char* op, const char* result) {
            cases.push_back({v, c, key + n, Layout200(service, versao, body),
                             std::string(WSDL) + service + (*op ? "/" : "") + op, result,
                             std::string(WSDL) + service});
        };
        row(kStatus, "NfeStatusServico", "NfeStatusServico2", "2.00", Status("2.00"),
            "nfeStatusServicoNF2", "nfeStatusServicoNF2Result");
        row(kCancelar, "NfeCancelamento", "NfeCancelamento2", "2.00", kCancBody, "nfeCancelamentoNF2",
            "nfeCancelamentoNF2Result");
        // The protocol query is sent as 2.01 while the status query stays at 2.00, in all four
        // versions.
        row(kConsultar, "NfeConsulta", "NfeConsulta2", "2.01", Sit("2.01"), "nfeConsultaNF2",
            "nfeConsultaNF2Result");
        row(kInutilizar, "NfeInutilizacao", "NfeInutilizacao2", inut, kInutBody, "nfeInutilizacaoNF2",
            "nfeInutilizacaoNF2Result");
        for (const TCall& c : {kEnviar, kEnviarZip})  // the switch is ignored
            row(c, "NfeRecepcao", "NfeRecepcao2", lote, kLoteBody, "nfeRecepcaoLote2",
                "nfeRecepcaoLote2Result");
        row(kRecibo_, "NfeRetRecepcao", "NfeRetRecepcao2", "2.00", Reci("2.00"), "nfeRetRecepcao2",
            "nfeRetRecepcao2Result");
        // The one service here without an operation in its action. Its result name is not the
        // service name plus Result either: it has an extra NF2.
        row(kCadastro, "CadConsulta", "CadConsultaCadastro2", "2.00", kCad, "",
            "CadConsultaCadastroNF2Result");
    }
    return cases;
}

// Names that look as if they should agree do not always. In vm50a the status, protocol and voiding
// envelopes carry the "2" namespaces while action and namespace end in "3", and only the status
// envelope uses the SOAP-ENV prefix. In vm60 the status key is NfeStatusServico4 but the service
// is NFeStatusServico4. Keep such differences, as the comparison is exact. Cancellation has no row
// because both versions fail before posting.
std::vector<TExpected> Layout310And400Cases() {
    const std::string w = WSDL;
    return {
        {vm50a, kStatus, "NfeStatusServico3", WithHeader("SOAP-ENV", "NfeStatusServico2", "3.10", Status("3.10")),
         w + "NfeStatusServico3/nfeStatusServicoNF", "nfeStatusServicoNFResult", w + "NfeStatusServico3"},
        {vm50a, kConsultar, "NfeConsulta3", WithHeader("soap12", "NfeConsulta2", "3.10", Sit("3.10")),
         w + "NfeConsulta3/nfeConsultaNF", "nfeConsultaNFResult", w + "NfeConsulta3"},
        {vm50a, kInutilizar, "NfeInutilizacao3", WithHeader("soap12", "NfeInutilizacao2", "3.10", kInutBody),
         w + "NfeInutilizacao3/nfeInutilizacaoNF", "nfeInutilizacaoNFResult", w + "NfeInutilizacao3"},
        {vm50a, kEnviar, "NfeRecepcao3", WithHeader("soap12", "NfeAutorizacao", "3.10", kLoteBody),
         w + "NfeAutorizacao/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult", w + "NfeAutorizacao"},
        {vm50a, kSincrono, "NfeRecepcao3", WithHeader("soap12", "NfeAutorizacao", "3.10", kLoteBody),
         w + "NfeAutorizacao/NfeAutorizacaoLote", "nfeAutorizacaoLoteResult", w + "NfeAutorizacao"},
        {vm50a, kRecibo_, "NfeRetRecepcao3", WithHeader("soap12", "NfeRetAutorizacao", "3.10", Reci("3.10")),
         w + "NfeRetAutorizacao/NfeRetAutorizacaoLote", "NfeRetAutorizacaoLoteResult", w + "NfeRetAutorizacao"},
        {vm50a, kCadastro, "CadConsulta3", WithHeader("soap12", "CadConsultaCadastro2", "2.00", kCad),
         w + "CadConsultaCadastro2/consultaCadastro2", "consultaCadastro2Result", w + "CadConsultaCadastro2"},
        {vm60, kStatus, "NfeStatusServico4", Prefixed("nfes", "NFeStatusServico4", Status("4.00")),
         w + "NFeStatusServico4/nfeStatusServicoNF", "nfeStatusServicoNFResult", w + "NFeStatusServico4"},
        {vm60, kConsultar, "NfeConsulta4", Prefixed("nfec", "NFeConsultaProtocolo4", Sit("4.00")),
         w + "NFeConsultaProtocolo4/nfeConsultaNF", "nfeConsultaNFResult", w + "NFeConsultaProtocolo4"},
        {vm60, kInutilizar, "NfeInutilizacao4", Prefixed("nfe", "NFeInutilizacao4", kInutBody),
         w + "NFeInutilizacao4/nfeInutilizacaoNF", "nfeInutilizacaoNFResult", w + "NFeInutilizacao4"},
        {vm60, kEnviar, "NfeRecepcao4", Prefixed("nfe", "NFeAutorizacao4", kLoteBody),
         w + "NFeAutorizacao4/nfeAutorizacaoLote", "nfeAutorizacaoLoteResult", w + "NFeAutorizacao4"},
        {vm60, kSincrono, "NfeRecepcao4", Prefixed("nfe", "NFeAutorizacao4", kLoteBody),
         w + "NFeAutorizacao4/nfeAutorizacaoLote", "nfeAutorizacaoLoteResult", w + "NFeAutorizacao4"},
        {vm60, kRecibo_, "NfeRetRecepcao4", Prefixed("nfer", "NFeRetAutorizacao4", Reci("4.00")),
         w + "NFeRetAutorizacao4/nfeRetAutorizacaoLote", "nfeRetAutorizacaoLoteResult", w + "NFeRetAutorizacao4"},
        {vm60, kCadastro, "CadConsulta4",
         DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Header></soap12:Header>"
         "<soap12:Body><consultaCadastro xmlns=\"" WSDL "CadConsultaCadastro4\"><nfeDadosMsg>" + kCad +
             "</nfeDadosMsg></consultaCadastro></soap12:Body></soap12:Envelope>",
         w + "CadConsultaCadastro4/consultaCadastro", "consultaCadastro2Result", w + "CadConsultaCadastro4"},
        {vm60, kGTIN, "", // the GTIN service's own host and port
         DECL "<soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12 "\"><soap12:Body><ccgConsGTIN xmlns=\""
         WSDL "ccgConsGtin\"><nfeDadosMsg>" + kGtinBody + "</nfeDadosMsg></ccgConsGTIN></soap12:Body>"
         "</soap12:Envelope>",
         "https://gtin.SP.invalid:8443/ws/ccgConsGTIN/ccgConsGTIN", "ccgConsGTINResponse", w + "ccgConsGtin"},
    };
}

// Makes the call of each row on a new fixture and compares every recorded part of the single post.
void ExpectPosts(const std::vector<TExpected>& cases) {
    for (const TExpected& c : cases) {
        SCOPED_TRACE(std::string(c.call.name) + " " + VersaoManualToStr(c.versao));
        TWebServiceFixture f(c.versao);
        auto intf = NewIntf(c.versao, f);
        // XML without a SOAP envelope must come back unchanged from every version, so one reply
        // suits both the versions that unwrap and those that do not.
        f.Fake->Reply = "<resposta>sem envelope</resposta>";
        EXPECT_EQ(c.call.call(*intf), f.Fake->Reply);
        // Must be an ASSERT, since the next line reads the first post. On failure it leaves the
        // function, so the remaining rows are not run.
        ASSERT_EQ(f.Fake->Posts.size(), 1u);
        const test::TSoapPost& p = f.Fake->Posts[0];
        EXPECT_EQ(p.Url, c.key.empty() ? "https://gtin.SP.invalid:8443/ws/ccgConsGTIN/ccgConsGTIN.asmx"
                                       : "https://SP.invalid/" + c.key);
        EXPECT_EQ(p.Content, c.envelope);
        EXPECT_EQ(p.Action, c.action);
        EXPECT_EQ(p.Result, c.result);
        EXPECT_EQ(p.Namespace, c.ns);
    }
}

TEST(NFEInterface, OlderVersionsPostTheFilesOfLayout200) { ExpectPosts(Layout200Cases()); }

TEST(NFEInterface, Versions50aAnd60PostTheBuiltInEnvelopes) { ExpectPosts(Layout310And400Cases()); }

// The content of the first element named `element` in the posted envelope.
std::string Between(const std::string& xml, const std::string& element) {
    // The name is matched as a prefix and may be followed by attributes: in <a x="1">hi</a> the
    // content of a runs from 9 to 11. Pass the longest name meant, because "nfeDadosMsg" would
    // also find nfeDadosMsgZip.
    size_t open = xml.find("<" + element);
    size_t from = xml.find('>', open) + 1;
    // If the element is absent, from has wrapped round to 0 here. That does no harm, because the
    // return tests open before using it.
    size_t to = xml.find("</" + element + ">", from);
    return open == std::string::npos || to == std::string::npos ? "" : xml.substr(from, to - from);
}

TEST(NFEInterface, CompressedSendsPostTheGzipOfTheEscapedBatch) {
    // prefix is the whole envelope with the compressed text taken out; an empty one skips that
    // comparison. Letter case matters in the names: in vm50a the action starts with nfe for the
    // plain call and Nfe for the synchronous one, and in vm60 the result ends in ZIPResult for the
    // first and ZipResult for the second.
    struct {
        TVersaoManual versao;
        TCall call;
        std::string prefix, action, result, ns;
    } cases[] = {
        {vm50a, kEnviarZip, WithHeader("soap12", "NfeAutorizacao", "3.10", "", "nfeDadosMsgZip"),
         WSDL "NfeAutorizacao/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult", WSDL "NfeAutorizacao"},
        {vm50a, kSincronoZip, WithHeader("soap12", "NfeAutorizacao", "3.10", "", "nfeDadosMsgZip"),
         WSDL "NfeAutorizacao/NfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult", WSDL "NfeAutorizacao"},
        {vm60, kEnviarZip,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope" XSI_XSD " xmlns:soap12=\"" SOAP12
         "\"><soap12:Body><nfeDadosMsgZip xmlns=\"" WSDL "NFeAutorizacao4\"></nfeDadosMsgZip></soap12:Body>"
         "</soap12:Envelope>",
         WSDL "NFeAutorizacao4/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZIPResult", WSDL "NFeAutorizacao4"},
        {vm60, kSincronoZip, "", WSDL "NFeAutorizacao4/nfeAutorizacaoLoteZip", "nfeAutorizacaoLoteZipResult",
         WSDL "NFeAutorizacao4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call.name) + " " + VersaoManualToStr(c.versao));
        TWebServiceFixture f(c.versao);
        auto intf = NewIntf(c.versao, f);
        c.call.call(*intf);
        ASSERT_EQ(f.Fake->Posts.size(), 1u);
        const test::TSoapPost& p = f.Fake->Posts[0];
        // Compressed batches go to the same server-list entry as plain ones; only envelope, action
        // and result name change.
        EXPECT_EQ(p.Url, (c.versao == vm60 ? "https://SP.invalid/NfeRecepcao4" : "https://SP.invalid/NfeRecepcao3"));
        std::string zipped = Between(p.Content, "nfeDadosMsgZip");
        if (!c.prefix.empty()) {  // the envelope around the compressed text
            EXPECT_EQ(ReplaceAll(p.Content, zipped, ""), c.prefix);
        }
        std::string inflated;
        // Unpacks with the system's base64 and gzip, so the check does not depend on the project's
        // own compression. The shell returns the status of gzip, the last command, and that fails
        // on data that is not a complete gzip stream.
        ASSERT_EQ(test::RunProcess({"sh", "-c", "base64 -d | gzip -dc"}, &inflated, zipped), 0) << zipped;
        // The escaped form shows that & is replaced before compression, not after it.
        EXPECT_EQ(inflated, kLoteBody);
        EXPECT_EQ(p.Action, c.action);
        EXPECT_EQ(p.Result, c.result);
        EXPECT_EQ(p.Namespace, c.ns);
    }
}

TEST(NFEInterface, ServicesAVersionDoesNotHaveAreAbstract) {
    // GTIN is missing in every version before vm60, and the synchronous send in every version
    // before vm50a. The compressed and plain forms take turns, as both must fail.
    struct {
        TVersaoManual versao;
        TCall call;
    } cases[] = {
        {vm202a, kGTIN}, {vm30, kGTIN}, {vm40, kGTIN}, {vm50, kGTIN}, {vm50a, kGTIN},
        {vm202a, kSincrono}, {vm30, kSincronoZip}, {vm40, kSincrono}, {vm50, kSincronoZip},
    };
    for (const auto& c : cases) {
        TWebServiceFixture f(c.versao);
        auto intf = NewIntf(c.versao, f);
        EXPECT_THROW(c.call.call(*intf), EAbstractCallError) << c.call.name << " " << c.versao;
        // The call has to fail before anything is sent.
        EXPECT_TRUE(f.Fake->Posts.empty());
    }
    // The base class can be created by itself, but the service calls tried here and the key
    // calculation have no implementation in it.
    TWebServiceFixture f(vm60);
    TzebNFEInterface base(&f.Data, &f.Gov, &f.Utils);
    for (const TCall& c : {kStatus, kCancelar, kEnviar, kGTIN})
        EXPECT_THROW(c.call(base), EAbstractCallError) << c.name;
    EXPECT_THROW(base.CalculaChaveNFe("2024-01-15", "35", "12345678000195", "55", "1", "1", "12345678", "1"),
                 EAbstractCallError);
}

TEST(NFEInterface, AccessKeyOfEveryVersionWithKeys) {
    // All versions must give the same key. vm202a is not listed; NewIntf gives it the same class
    // as vm30.
    for (TVersaoManual v : {vm30, vm40, vm50, vm50a, vm60}) {
        TWebServiceFixture f(v);
        // The key holds only year and month of the date, 2401 here, so the time and offset in the
        // input must not disturb it.
        EXPECT_EQ(NewIntf(v, f)->CalculaChaveNFe("2024-01-15T10:00:00-03:00", "35", "11222333000181", "55",
                                                 "1", "1", "12345678", "1"),
                  test::NFeKey(1))
            << v;
    }
}

// ---- the cancellation of layout 2.00 ------------------------------------------------------

TEST(NFEInterface, CancellationExistsOnlyWhereItsTemplatesDo) {
    // These versions do have the call, so the error is the missing template and not
    // EAbstractCallError. It must come up before anything is posted.
    for (TVersaoManual v : {vm50a, vm60}) {
        TWebServiceFixture f(v);
        auto intf = NewIntf(v, f);
        try {
            intf->CancelarNF(kCanc);
            ADD_FAILURE() << "posted";
        } catch (const EzebTemplateNotFoundException& e) {
            EXPECT_EQ(e.Message(), "Template não encontrado: pedido_cancelarnf.soap");
        }
        EXPECT_TRUE(f.Fake->Posts.empty());
    }
}

// ---- endpoints ------------------------------------------------------------------------------

TEST(NFEInterface, EndpointSectionFollowsTheOperationMode) {
    // The two SVC modes replace the state's section with their own, whatever the state is. Normal
    // and EPEC modes keep the section of the state, as RS shows for both.
    struct {
        TModoOperacao modo;
        const char* uf;
        const char* section;
    } cases[] = {
        {moNormal, "SP", "SP"}, {moNormal, "RS", "RS"}, {moSVCAN, "SP", "SVCAN"},
        {moSVCRS, "SP", "SVCRS"}, {moEPEC, "RS", "RS"},
    };
    for (const auto& c : cases) {
        TWebServiceFixture f(vm60);
        f.Data.ModoOperacao = c.modo;
        f.Data.UF = c.uf;
        TzebNFE60Intf intf(&f.Data, &f.Gov, &f.Utils);
        EXPECT_EQ(intf.GetWSAddress("NfeStatusServico4", true),
                  std::string("https://") + c.section + ".invalid/NfeStatusServico4");
        intf.StatusDoServico();
        // Checks that a real call uses the address the lookup gave. at(0) throws if nothing was
        // posted, so the test fails cleanly.
        EXPECT_EQ(f.Fake->Posts.at(0).Url, std::string("https://") + c.section + ".invalid/NfeStatusServico4");
    }
}

TEST(NFEInterface, MissingEndpointIsTheAddressError) {
    test::TTempDir dir;
    struct {
        const char* name;
        bool withFile;
    } cases[] = {{"empty value", true}, {"absent key", true}, {"no server-list file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // MG has the key with an empty value. The other two cases use PR, for which the list has
        // no address; all three must end in the same error.
        TWebServiceFixture f(vm60, test::ServerListText({"[MG]", "NfeStatusServico4="}));
        f.Data.UF = std::string(c.name) == "empty value" ? "MG" : "PR";
        // Set in every case, but the message names this path only in the last one. While a list is
        // loaded, its own file name is reported.
        f.Data.ArquivoServidoresHom = dir / "nfeServidoresHom.ini";
        std::string file = f.fServers.FileName();
        if (!c.withFile) {
            // Without a loaded list the interface is left with the configured path, where no file
            // was ever created.
            f.Data.ServersIni = nullptr;
            file = f.Data.ArquivoServidoresHom;
        }
        TzebNFE60Intf intf(&f.Data, &f.Gov, &f.Utils);
        intf.SetDiretorioLogErro(dir.Path());
        // With false, a missing address comes back as an empty string; the service call below
        // turns the same situation into an exception.
        EXPECT_EQ(intf.GetWSAddress("NfeStatusServico4", false), "");
        try {
            intf.StatusDoServico();
            ADD_FAILURE() << "posted";
        } catch (const EzebNFeAddressException& e) {
            EXPECT_EQ(e.Message(), "Servidor para NfeStatusServico4 não definido no arquivo: " + file);
            // The exception carries the log folder set on the interface, so whoever catches it
            // knows where to log.
            EXPECT_EQ(e.PathLog(), dir.Path());
        }
        EXPECT_TRUE(f.Fake->Posts.empty());
    }
}

// ---- templates ------------------------------------------------------------------------------

TEST(NFEInterface, OlderVersionsReadTheStateFolderWithoutAccents) {
    test::TTempDir dir;
    TWebServiceFixture f(vm40);
    f.Data.UF = "MG";
    f.Data.DiretorioTemplates = dir.Path() + "Templates/vm40/";
    TzebNFE40Intf intf(&f.Data, &f.Gov, &f.Utils);
    // The path is the templates folder, the state and the file name. Neither the folder nor the
    // file exists yet, so the first load must fail and name the full path.
    std::string file = dir.Path() + "Templates/vm40/MG/pedido_status.xml";
    try {
        intf.LoadTemplate("pedido_status.xml");
        ADD_FAILURE() << "read a missing file";
    } catch (const EzebTemplateNotFoundException& e) {
        EXPECT_EQ(e.Message(), "Arquivo de template não encontrado: " + file);
    }
    std::filesystem::create_directories(dir.Path() + "Templates/vm40/MG");
    test::WriteFile(file, "<x>Situação %s</x>");
    // Accents are stripped on loading, while the %s place stays for the later formatting.
    EXPECT_EQ(intf.LoadTemplate("pedido_status.xml"), "<x>Situacao %s</x>");
    test::WriteFile(file, "");
    // An empty file counts as missing. The same object sees each change to the file, so an earlier
    // successful load is not reused.
    EXPECT_THROW(intf.LoadTemplate("pedido_status.xml"), EzebTemplateNotFoundException);
}

TEST(NFEInterface, BuiltInVersionsNeverReadTheFolder) {
    test::TTempDir dir;
    std::filesystem::create_directories(dir.Path() + "SP");
    // Both files lie where an older version would look for them. The first competes with a
    // built-in text and must lose; the second has no built-in counterpart and must not be found.
    test::WriteFile(dir.Path() + "SP/pedido_status.xml", "<arquivo/>");
    test::WriteFile(dir.Path() + "SP/pedido_extra.xml", "<arquivo/>");
    TWebServiceFixture f(vm60);
    f.Data.DiretorioTemplates = dir.Path();
    TzebNFE60Intf intf(&f.Data, &f.Gov, &f.Utils);
    EXPECT_EQ(intf.LoadTemplate("pedido_status.xml"),
              TzebNFeTemplates::LoadTemplate(vm60, "SP", "pedido_status.xml", nullptr));
    EXPECT_THROW(intf.LoadTemplate("pedido_extra.xml"), EzebTemplateNotFoundException);
    EXPECT_EQ(intf.GetSignatureInfo(), TzebNFeTemplates::LoadTemplate(vm60, "SP", "signature_info.xml", nullptr));
}

TEST(NFEInterface, LimparXMLRemovesOnlyTheShortDeclarationAndLineBreaks) {
    // Only a short declaration at the very start goes, so the one at the end of the first row
    // stays, as does one with an encoding. Line breaks are removed only as CR LF pairs; the last
    // row keeps its single LF and CR.
    struct {
        std::string in, out;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a>\r\n<b/>\r\n</a><?xml version=\"1.0\"?>", "<a><b/></a><?xml version=\"1.0\"?>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
        {"<a>\n<b/>\r</a>", "<a>\n<b/>\r</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(TzebNFEInterface::LimparXML(c.in), c.out);
}

// ---- unwrapping -----------------------------------------------------------------------------

std::string SoapReply(const std::string& body) {
    return DECL "<soap:Envelope xmlns:soap=\"" SOAP12 "\"" XSI_XSD "><soap:Body>" + body +
           "</soap:Body></soap:Envelope>";
}
const std::string kRetStatus =
    "<retConsStatServ xmlns=\"" NFE "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
    "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"
    "<dhRecbto>2024-01-15T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
const std::string kResultMsg = "<nfeResultMsg xmlns=\"" WSDL "NFeStatusServico4\">" + kRetStatus + "</nfeResultMsg>";

TEST(NFEInterface, AnswersAreUnwrappedFrom50aOn) {
    // An answer that names the status element only in a text: the lot's answer is found.
    const std::string lote = "<retEnviNFe xmlns=\"" NFE "\" versao=\"4.00\"><cStat>103</cStat>"
                             "<xMotivo>sem retConsStatServ</xMotivo></retEnviNFe>";
    const std::string gtin = "<ccgConsGTINResponse xmlns=\"" WSDL "ccgConsGtin\"><nfeResultMsg><retConsGTIN xmlns=\"" NFE
                             "\" versao=\"1.00\"><cStat>9490</cStat></retConsGTIN></nfeResultMsg></ccgConsGTINResponse>";
    const std::string plain = "<resposta><texto>sem retorno</texto></resposta>";
    // The same reply gives three results: vm60 returns the inner answer element, vm50a the first
    // child of the SOAP body, and vm40 the whole envelope. GTIN in vm60 keeps its response
    // wrapper. Replies with nothing to unwrap, including plain text, an empty string and unclosed
    // tags, come back as received instead of raising an error.
    struct {
        TVersaoManual versao;
        TCall call;
        std::string reply, expected;
    } cases[] = {
        {vm60, kStatus, SoapReply(kResultMsg), kRetStatus},
        {vm60, kStatus, SoapReply("<nfeResultMsg xmlns=\"" WSDL "NFeAutorizacao4\">" + lote + "</nfeResultMsg>"), lote},
        {vm50a, kStatus, SoapReply(kResultMsg), kResultMsg},  // the body's first child
        {vm40, kStatus, SoapReply(kResultMsg), SoapReply(kResultMsg)},
        {vm60, kGTIN, SoapReply(gtin), gtin},
        {vm60, kStatus, plain, plain},
        {vm60, kStatus, "Service Unavailable", "Service Unavailable"},
        {vm60, kStatus, "", ""},
        {vm50a, kConsultar, "<a><b>", "<a><b>"},
        {vm60, kCancelar, SoapReply(kResultMsg), SoapReply(kResultMsg)},  // layout 2.00's call
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.name + std::string(" ") + c.reply);
        TWebServiceFixture f(c.versao);
        // The cancellation templates are in the folder of version 4.0, so the data must point
        // there for this row.
        if (c.call.name == kCancelar.name) f.Data.DiretorioTemplates = test::SourceDir() + "templates/vm40/";
        auto intf = NewIntf(c.versao, f);
        f.Fake->Reply = c.reply;
        std::string result;
        if (c.call.name == kCancelar.name) {
            // the cancellation of version 4.0 reached through a version 6.0 object
            f.Data.VersaoManual = vm40;
            // The interface reads the version from the shared data at call time, so changing it
            // after construction takes effect. The object is still a TzebNFE60Intf, yet the
            // envelope comes back whole because this call does not unwrap.
            result = intf->CancelarNF(kCanc);
        } else {
            result = c.call.call(*intf);
        }
        // the selected element may come with other prefixes for the same namespaces
        if (result != c.expected) {
            // Used only when the texts differ, so a row whose answer passes through untouched
            // normally never gets here.
            EXPECT_EQ(test::ShapeOf(result), test::ShapeOf(c.expected));
        }
    }
}

}  // namespace
}  // namespace zeb
