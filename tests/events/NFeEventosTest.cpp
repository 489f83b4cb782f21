// The events component as the main component sets it up: its input rules, the event
// builders against texts written from the layout, signing, the recipient wrappers, and the
// main component's side.
#include <gtest/gtest.h>

#include "events/zebEventosXML.h"
#include "events/zebNFeEventos.h"
#include "tests/e2e/NFeHost.h"
#include "tests/events/EventosTestSupport.h"
#include "tests/support/zebSefazSignatures.h"

namespace zeb::test {
namespace {

// The 44-digit key that nearly every test uses. The cases that need a bad key derive it from this
// one, by dropping its first digit or by changing the digit at index 34.
const std::string kChave = NFeKey(91);
// The builder writes this text itself in every correction letter, and it is compared character by
// character, so a change of a single letter or blank here or there breaks the comparison.
const std::string kCondUso =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";
// Without an offset, since the date rule refuses a time that has one; expected texts append
// "-03:00" to it.
const std::string kDh = "2024-03-05T10:20:30";

// An infEvento as the layout orders it.
std::string Inf(const std::string& id, const std::string& cOrgao, const std::string& autor, const std::string& dh,
                const std::string& tp, const std::string& seq, const std::string& det) {
    // The expected text is put together by hand, apart from the component's own writer, so that a
    // change in element order or a missing element shows up. The Id comes in whole, because each
    // event type builds its own. The environment is fixed at 2, the one the host runs in.
    return "<infEvento Id=\"" + id + "\">" + Tag("cOrgao", cOrgao) + Tag("tpAmb", "2") + autor + Tag("chNFe", kChave) +
           Tag("dhEvento", dh) + Tag("tpEvento", tp) + Tag("nSeqEvento", seq) + Tag("verEvento", "1.00") +
           "<detEvento versao=\"1.00\">" + det + "</detEvento></infEvento>";
}
// The author element the builders write from the host's CNPJ when a test sets no other document;
// the manifestations pass theirs as an argument.
const std::string kAutor = Tag("CNPJ", "11222333000181");

// The main component of a host, and its events component with the host's settings.
class NFeEventosTest : public ::testing::Test {
protected:
    // Copies the settings once per test. A test that changes the main component afterwards has to
    // copy again before the events component sees the change.
    NFeEventosTest() { host.NFe.AtualizaDadosNFeEventos(); }
    TzebNFeEventos& Ev() { return host.NFe.GetNFeEventos(); }
    // The lot of the built event, signed, and the official verdict on it.
    void Aprovado(const std::string& inf, const std::string& xsd) {
        // The builders return a bare infEvento, so it is put inside a plain root element for the
        // signer, and the signed event then goes into a lot, which is what the schemas describe.
        const std::string lote = EnvEvento({Ev().AssinarEvento("<e>" + inf + "</e>")});
        EXPECT_EQ(SchemaCheck(lote, xsd), "") << lote;
        // A valid schema says nothing of the signature, so it is verified apart, against the test
        // authority's certificate.
        EXPECT_EQ(sefaz::VerifySignatures(lote, {sefaz::SignaturePath("evento")}, TestPki().File("ca.pem"),
                                          host.Dir.Path()),
                  std::vector<bool>{true});
    }

    TNFeHost host;
};

// Goes from the single rules to the two check lists built on them. In the cancellation's list the
// first case has a bad zone, a bad date and an empty key all at once and must report only the
// zone, which fixes the order zone, date, key, and last the emission type.
TEST_F(NFeEventosTest, InputRules) {
    // Only the form is checked: a sign, two digits, a colon, two digits. "+99:99" passes although
    // no such zone exists, and an empty zone fails here even though the correction letter's
    // builder accepts one.
    for (const char* ok : {"-03:00", "+05:30", "+99:99"}) EXPECT_TRUE(TzebNFeEventos::ValidaFusoHorario(ok)) << ok;
    for (const char* ruim : {"-3:00", "03:00", "-0300", ""}) EXPECT_FALSE(TzebNFeEventos::ValidaFusoHorario(ruim)) << ruim;
    struct TData {
        const char* Entrada;
        bool Valida;
        const char* Formatada;
    } const datas[] = {{"", true, "2024-06-01T09:08:07"},
                       {"2024-03-05T10:20:30", true, "2024-03-05T10:20:30"},
                       {"2024-03-05T10:20:30-03:00", false, nullptr},
                       {"05/03/2024 10:20:30", true, "2024-03-05T10:20:30"},
                       {"ontem", false, nullptr}};
    // An empty date is valid and means now. The day/month/year form is turned into the ISO form.
    // An ISO time that already has an offset is refused, as the zone would otherwise be there
    // twice. Rows with nullptr are only validated.
    for (const TData& d : datas) {
        EXPECT_EQ(TzebNFeEventos::ValidaDataHoraEvento(d.Entrada), d.Valida) << d.Entrada;
        if (d.Formatada) {
            // Only the empty entry depends on the clock; holding it for the other rows too shows
            // that a given date is never replaced by the current one.
            SetClock([] { return EncodeDateTime(2024, 6, 1, 9, 8, 7, 0); });
            EXPECT_EQ(Ev().FormataDataHoraEvento(d.Entrada), d.Formatada) << d.Entrada;
            SetClock(nullptr);
        }
    }
    // The digit at index 34, the 35th of the key, is the emission type. Only this digit is
    // changed, so the check digit no longer fits, which the rule under test does not mind.
    const std::string chave3 = kChave.substr(0, 34) + "3" + kChave.substr(35), chave9 = kChave.substr(0, 34) + "9" + kChave.substr(35);
    // Type 3 is good until the last second of 1 May 2022 and refused from midnight on. The second
    // date comes in the day/month/year form, so the rule has to read both forms.
    EXPECT_TRUE(TzebNFeEventos::ValidaTpEmisEvento(chave3, "2022-05-01T23:59:59"));
    EXPECT_FALSE(TzebNFeEventos::ValidaTpEmisEvento(chave3, "02/05/2022 00:00:00"));
    EXPECT_FALSE(TzebNFeEventos::ValidaTpEmisEvento(chave9, "2024-01-01T00:00:00"));
    // The key that was refused with a date passes when the date is empty.
    EXPECT_TRUE(TzebNFeEventos::ValidaTpEmisEvento(chave9, ""));
    EXPECT_TRUE(TzebNFeEventos::ValidaTpEmisEvento(kChave, "2024-01-01T00:00:00"));
    // An empty text counts as numeric, so whoever calls this must check for emptiness on its own;
    // the key's checks do so with a message apart.
    EXPECT_TRUE(TzebNFeEventos::SomenteNumero("") && TzebNFeEventos::SomenteNumero("0123") &&
                !TzebNFeEventos::SomenteNumero("12a"));

    // The correction letter's check list, one failing argument at a time.
    struct TCaso {
        // Each failing row spoils one argument of a good call. "Catorze letras" has 14 characters
        // and fails; "Quinze  letras." has 15 only if both blanks count, so the length is taken
        // before blanks are collapsed. The sequence is tried on both sides of its limits, 0 and 21
        // failing and 1 and 20 building. Agency 91 is accepted beside the state codes, while 92,
        // unassigned numbers and letters are not.
        std::string Chave, Orgao, Texto, Data, Fuso, CNPJ;
        int Seq;
        const char* Mensagem;  // nullptr: builds
    } const casos[] = {
        {kChave, "35", "Texto de correcao valido", "", "", "11222333000181", 1, nullptr},
        {kChave, "91", "Texto de correcao valido", "", "", "11222333000181", 20, nullptr},
        {"", "35", "Texto de correcao valido", "", "", "11222333000181", 1, "Chave da NF-e está vazia."},
        {kChave.substr(1), "35", "Texto de correcao valido", "", "", "11222333000181", 1,
         "Chave da NF-e deve conter exatamente 44 dígitos."},
        {kChave, "", "Texto de correcao valido", "", "", "11222333000181", 1, "Favor Preencher Órgão."},
        {kChave, "5", "Texto de correcao valido", "", "", "11222333000181", 1,
         "Código do Órgão deve conter exatamente 2 dígitos"},
        {kChave, "08", "Texto de correcao valido", "", "", "11222333000181", 1, "Código do Órgão incorreto."},
        {kChave, "18", "Texto de correcao valido", "", "", "11222333000181", 1, "Código do Órgão incorreto."},
        {kChave, "92", "Texto de correcao valido", "", "", "11222333000181", 1, "Código do Órgão incorreto."},
        {kChave, "AN", "Texto de correcao valido", "", "", "11222333000181", 1, "Código do Órgão incorreto."},
        {kChave, "35", "Texto de correcao valido", "", "", "112223330001812", 1,
         "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF."},
        {kChave, "35", "Texto de correcao valido", "", "", "112223330001", 1,
         "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF."},
        {kChave, "35", "", "", "", "11222333000181", 1, "Favor preencher o Texto de Correção"},
        {kChave, "35", "Catorze letras", "", "", "11222333000181", 1,
         "O Texto de Correção deve ter no mínimo 15 Caracteres"},
        {kChave, "35", "Quinze  letras.", "", "", "11222333000181", 1, nullptr},
        {kChave, "35", "Texto de correcao valido", "", "", "11222333000181", 0, "Sequência mínima de 1 e máxima de 20."},
        {kChave, "35", "Texto de correcao valido", "", "", "11222333000181", 21, "Sequência mínima de 1 e máxima de 20."},
        {kChave, "35", "Texto de correcao valido", "2024-03-05T10:20:30-03:00", "", "11222333000181", 1,
         "Data/Hora do evento inválida"},
        {kChave, "35", "Texto de correcao valido", "", "-0300", "11222333000181", 1,
         "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
    };
    for (const TCaso& c : casos) {
        // The document is state of the component and not an argument of the builder, so it is set
        // anew for each row; otherwise a bad one would spoil the rows after it.
        Ev().SeCNPJ(c.CNPJ);
        const TRaised r = RaisedBy([&] { Ev().MontarXmlCCe(c.Chave, c.Texto, c.Data, c.Orgao, c.Seq, c.Fuso); });
        // No exception leaves the message empty, so one comparison covers both the rows that build
        // and those that fail.
        EXPECT_EQ(r.Message, c.Mensagem ? c.Mensagem : "") << c.Orgao << " " << c.Texto << " " << c.Seq;
        if (c.Mensagem) {
            EXPECT_EQ(r.ClassName, "EzebEventoCheckParams");
        }
    }
    // Eleven digits make the author a CPF element in place of CNPJ; the length alone decides
    // which.
    Ev().SeCNPJ("12345678909");
    EXPECT_TRUE(ContainsStr(Ev().MontarXmlCCe(kChave, "Texto de correcao valido", "", "35", 1, ""),
                            "<CPF>12345678909</CPF>"));

    // The cancellation's checks, each with its own class, in order.
    ExpectRaises({
        {[&] { Ev().CheckParamsEventos("SP", "x", "-3:00", ""); }, "EzebNFeEventosFusoHorarioInvalidException",
         "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"},
        {[&] { Ev().CheckParamsEventos("SP", "x", "-03:00", ""); }, "EzebNFeEventosDataHoraInvalidException",
         "Data/Hora do evento inválida"},
        {[&] { Ev().CheckParamsEventos("SP", "", "-03:00", " "); }, "EzebNFeEventosChaveInvalidException",
         "Chave da NF-e está vazia"},
        {[&] { Ev().CheckParamsEventos("SP", "", "-03:00", "123"); }, "EzebNFeEventosChaveInvalidException",
         "Chave da NF-e deve conter exatamente 44 dígitos"},
        {[&] { Ev().CheckParamsEventos("SP", "", "-03:00", std::string(43, '1') + "a"); },
         "EzebNFeEventosChaveInvalidException", "Chave da NF-e deve conter apenas números"},
        {[&] { Ev().CheckParamsEventos("SP", "2024-01-01T00:00:00", "-03:00", chave9); },
         "EzebNFeEventosTpEmisInvalidException",
         "A chave de acesso da NF-e informada no evento está com código de tpEmis inválido"},
    });
}

TEST_F(NFeEventosTest, BuildersWriteTheLayoutsElements) {
    const std::string det = Tag("descEvento", "Carta de Correcao") + Tag("xCorrecao", "Endereco correto: Rua A, 10") +
                            Tag("xCondUso", kCondUso);
    // Both manual versions must give the very same letter. The copy is repeated inside the loop,
    // since setting the version on the main component alone would leave the events component on
    // the former one.
    for (TVersaoManual versao : {vm60, vm50a}) {
        host.NFe.SetVersaoManual(versao);
        host.NFe.AtualizaDadosNFeEventos();
        const std::string cce = Ev().MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 1, "");
        EXPECT_EQ(cce, Inf("ID110110" + kChave + "01", "35", kAutor, kDh + "-03:00", "110110", "1", det))
            << VersaoManualToStr(versao);
    }
    // The loop ends on vm50a, so the version is put back and copied again before the rest of the
    // test.
    host.NFe.SetVersaoManual(vm60);
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& ev = Ev();
    // Equality with a text written by hand could repeat a mistake of the test, so the same event
    // must also pass the schema and the signature check.
    Aprovado(ev.MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 1, ""), "envCCe_v1.00.xsd");

    const std::string canc = ev.MontarXmlCancelamento(kChave, "135240000000001", "Erro de digitacao na nota", kDh, 1,
                                                      "-03:00");
    // The sequence appears in two forms: padded to two digits at the end of the Id, "01", and bare
    // in nSeqEvento, "1".
    EXPECT_EQ(canc, Inf("ID110111" + kChave + "01", "35", kAutor, kDh + "-03:00", "110111", "1",
                        Tag("descEvento", "Cancelamento") + Tag("nProt", "135240000000001") +
                            Tag("xJust", "Erro de digitacao na nota")));
    Aprovado(canc, "envEventoCancNFe_v1.00.xsd");
    // The correction letter after the cancellation carries its own code.
    EXPECT_TRUE(StartsStr("<infEvento Id=\"ID110110",
                          ev.MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 2, "")));

    // The event type and the items are kept in the component, and the builder reads them from
    // there, so both have to be filled before the call.
    ev.SetTpEvento("111500");
    ev.ItensQuantidade().AdicionarItens("1", "5");
    ev.ItensQuantidade().AdicionarItens("2", "7");
    const std::string pedido = ev.MontarXmlPedidoProrrogacao(kChave, "135240000000001", kDh, "35", "111500", 1, "");
    // One itemPedido per added item, in the order they were added, with the item number as
    // attribute and the quantity inside.
    EXPECT_EQ(pedido, Inf("ID111500" + kChave + "01", "35", kAutor, kDh + "-03:00", "111500", "1",
                          Tag("descEvento", "Pedido de Prorrogacao") + Tag("nProt", "135240000000001") +
                              "<itemPedido numItem=\"1\"><qtdeItem>5</qtdeItem></itemPedido>"
                              "<itemPedido numItem=\"2\"><qtdeItem>7</qtdeItem></itemPedido>"));
    Aprovado(pedido, "envEvento_v1.00.xsd");
    // The cut runs up to the closing infEvento tag, so the closing detEvento tag is still part of
    // it.
    const std::string detPedido = pedido.substr(pedido.find("<detEvento"), pedido.find("</infEvento>") - pedido.find("<detEvento"));
    // A piece cut out of the event has no namespace of its own, and the schema would not know its
    // root; the declaration is therefore added to the opening tag. The blank in the search text
    // keeps the closing tag out of the match.
    EXPECT_EQ(SchemaCheck(StringReplace(detPedido, "<detEvento ", "<detEvento xmlns=\"" + kNFeNs + "\" ", {}),
                          "envPProrrogNFe_v1.0.xsd"),
              "");

    // Each cancellation type goes with the request type two below it: 111503 names an ID111501 and
    // 111502 an ID111500.
    for (const auto& [tp, pedidoCancelado] :
         std::vector<std::pair<std::string, std::string>>{{"111503", "ID111501"}, {"111502", "ID111500"}}) {
        const std::string c = ev.MontarXmlCancelamentoPedidoProrrogacao(kChave, "135240000000002", kDh, tp, 2, "-03:00");
        // The cancelled request's Id is not passed in. The builder derives it from the type, the
        // key and the same sequence, so sequence 2 ends both Ids in "02".
        EXPECT_EQ(c, Inf("ID" + tp + kChave + "02", "35", kAutor, kDh + "-03:00", tp, "2",
                         Tag("descEvento", "Cancelamento de Pedido de Prorrogacao") +
                             Tag("idPedidoCancelado", pedidoCancelado + kChave + "02") +
                             Tag("nProt", "135240000000002")));
        Aprovado(c, "envEvento_v1.00.xsd");
    }

    // Manifestations go to the national environment. After this call the events carry agency 91 in
    // cOrgao, where those above had 35.
    ev.ConfigurarWsNacional();
    // A justification is passed on purpose: for 210210 it has to vanish, leaving descEvento as the
    // only content.
    const std::string ciencia = ev.MontarXmlManifestacao(210210, kChave, "11222333000181", "ignorada", kDh, "-03:00");
    EXPECT_EQ(ciencia, Inf("ID210210" + kChave + "01", "91", kAutor, kDh + "-03:00", "210210", "1",
                           Tag("descEvento", "Ciencia da Operacao")));
    Aprovado(ciencia, "envConfRecebto_v1.00.xsd");
    // The sequence argument has no effect: a manifestation is always the first.
    const std::string naoRealizada =
        ev.MontarXmlManifestacao(210240, kChave, "12345678909", "Mercadoria nao foi entregue", kDh, "-03:00");
    // Of the three manifestation types tried here, 210240 alone keeps the justification. The
    // author comes from the argument, and its 11 digits give a CPF in spite of the host's CNPJ.
    EXPECT_EQ(naoRealizada, Inf("ID210240" + kChave + "01", "91", Tag("CPF", "12345678909"), kDh + "-03:00", "210240", "1",
                                Tag("descEvento", "Operacao nao Realizada") +
                                    Tag("xJust", "Mercadoria nao foi entregue")));
    Aprovado(naoRealizada, "envConfRecebto_v1.00.xsd");
    EXPECT_FALSE(ContainsStr(ev.MontarXmlManifestacao(210200, kChave, "11222333000181", "x", kDh, "-03:00"), "xJust"));
    // The first two numbers have the right length and a wrong last check digit, 80 for 81 and 00
    // for 09. The third has 13 digits and is neither kind, so it gets the class that names both.
    ExpectRaises({
        {[&] { ev.MontarXmlManifestacao(210200, kChave, "11222333000180", "", kDh, "-03:00"); },
         "EzebNFeEventosCNPJInvalidException", "CNPJ é inválido."},
        {[&] { ev.MontarXmlManifestacao(210200, kChave, "12345678900", "", kDh, "-03:00"); },
         "EzebNFeEventosCPFInvalidException", "CPF é inválido."},
        {[&] { ev.MontarXmlManifestacao(210200, kChave, "1234567890123", "", kDh, "-03:00"); },
         "EzebNFeEventosCNPJCPFInvalidException", "Campo CNPJ/CPF é inválido."},
    });
}

// Covers the free text on its way into the event: reserved characters must be escaped exactly
// once, and characters that do not belong in the document are replaced before that.
TEST_F(NFeEventosTest, FreeTextIsEscapedOnce) {
    TzebNFeEventos& ev = Ev();
    const std::string canc =
        ev.MontarXmlCancelamento(kChave, "135240000000001", "Silva & Filhos <Ltda> ok", kDh, 1, "-03:00");
    EXPECT_TRUE(ContainsStr(canc, Tag("xJust", "Silva &amp; Filhos &lt;Ltda&gt; ok"))) << canc;
    // The signature is verified on the escaped text too, since a second escape or an unescape
    // between signing and sending would change the signed content.
    Aprovado(canc, "envEventoCancNFe_v1.00.xsd");
    // Text the main component escaped already is not escaped again.
    EXPECT_TRUE(ContainsStr(ev.MontarXmlCancelamento(kChave, "135240000000001", "Silva &amp; Filhos ok", kDh, 1, "-03:00"),
                            Tag("xJust", "Silva &amp; Filhos ok")));
    // Three changes in one text: the long dash becomes a hyphen, the line break becomes a single
    // blank and the ampersand is escaped. The accented letter stays as it is.
    const std::string cce =
        ev.MontarXmlCCe(kChave, "Rua A \u2013 n\u00famero 10\r\nBairro & Centro", kDh, "35", 1, "");
    EXPECT_TRUE(ContainsStr(cce, Tag("xCorrecao", "Rua A - n\u00famero 10 Bairro &amp; Centro"))) << cce;
    Aprovado(cce, "envCCe_v1.00.xsd");
    // An extension request with fewer quantities than items fails inside the guarded block.
    auto itens = std::make_unique<TzebAdicionaPedidoProrrogacao>();
    itens->AdicionarItens("1", "5");
    itens->AdicionarItens("2", "");
    // The component takes ownership of the new list, which replaces whatever it held; the local
    // pointer is empty from here on.
    ev.SetItensQuantidade(std::move(itens));
    ev.SetTpEvento("111500");
    ExpectRaises({{[&] { ev.MontarXmlPedidoProrrogacao(kChave, "1", kDh, "35", "111500", 1, ""); },
                   "EzebEventoCheckParams",
                   "quantidade não pode ser vazio, favor adicione utilizando o método: AdicionarItens."}});
}

// A recipient document joins the event with its answer and may exist only for an authorised event,
// so the test tries good and bad status codes, with and without a file to write.
TEST_F(NFeEventosTest, RecipientWrappersAcceptOnlyAuthorisedEvents) {
    TzebNFeEventos& ev = Ev();
    const std::string evento = ev.AssinarCCe("<e>" + ev.MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 1, "") + "</e>");
    const std::string lote = EnvEvento({evento});
    // The file name is given in full below, so its folder is made first.
    ForceDirectories(host.Dir / "XmlDestinatario/");
    // Both codes count as authorised and must give a valid document.
    for (const char* cStat : {"135", "136"}) {
        const std::string arquivo = host.Dir / ("XmlDestinatario/" + std::string(cStat) + "-cce.xml");
        const std::string doc = ev.GerarXMLCCeDestinatario("ID110110" + kChave + "01", lote,
                                                           RetEnvEvento({{kChave, "110110", "1", cStat}}), arquivo);
        EXPECT_EQ(SchemaCheck(doc, "procCCeNFe_v1.00.xsd"), "") << doc;
        // The file ends in a line break that the returned text does not have, so the two differ by
        // exactly those two characters.
        EXPECT_EQ(ReadFile(arquivo), doc + "\r\n");
        // With an empty file name the main component must still return the same document.
        EXPECT_EQ(host.NFe.GerarXMLCCeDestinatario("ID110110" + kChave + "01", lote,
                                                   RetEnvEvento({{kChave, "110110", "1", cStat}}), ""),
                  doc);
    }
    // Code 215 stops the wrapper with its own exception class. Code 155 is not enough for printing
    // a correction letter either, and there the parameter check's class is expected.
    ExpectRaises({{[&] { ev.GerarXMLCCeDestinatario("x", lote, RetEnvEvento({{kChave, "110110", "1", "215"}}), ""); },
                   "EzebEventoXmlDestinatario", "Não foi possível gerar o XML Destinatário: A CCe não está autorizada."},
                  {[&] { ev.CheckXmlImpressao(RetEnvEvento({{kChave, "110110", "1", "155"}})); },
                   "EzebEventoCheckParams", "A CCe não está Autorizada."}});
    // A file that does not exist is answered with false and raises nothing.
    EXPECT_FALSE(ev.CheckXmlAutorizado("/nao/existe.xml"));

    // The manifestation's wrapper files a procEventoNFe of the same event version.
    ev.ConfigurarWsNacional();
    // The national setting has to come before the event is built, because the agency code is
    // written into the content that gets signed.
    const std::string man = EnvEvento({ev.AssinarEvento(
        "<e>" + ev.MontarXmlManifestacao(210210, kChave, "11222333000181", "", kDh, "-03:00") + "</e>")});
    const std::string doc = host.NFe.GerarXMLManifestoDestinatario(
        "ID210210" + kChave + "01", man, RetEnvEvento({{kChave, "210210", "1", "135"}}), "");
    EXPECT_EQ(SchemaCheck(doc, "procConfRecebtoNFe_v1.00.xsd"), "") << doc;
}

TEST_F(NFeEventosTest, TheMainComponentCopiesItsSettingsAndDelegates) {
    // Values are set here first, so that the checks after the copy can tell a copied setting from
    // a default one.
    host.NFe.SetModoOperacao(moSVCAN);
    host.NFe.SetAnexarDanfePDF(true);
    host.NFe.DanfeSettings().SetQtdeCopias(3);
    host.NFe.DanfeSettings().SetModeloRTMCCe("MinhaCCe.rtm");
    host.NFe.SetDiretorioDownloads(host.Dir / "Baixados/");
    // Nothing set above reaches the events component before this call.
    host.NFe.AtualizaDadosNFeEventos();
    TzebNFeEventos& ev = Ev();
    EXPECT_EQ(ev.CNPJ(), host.NFe.CNPJ());
    EXPECT_EQ(ev.UF(), "SP");
    // The service's state stays SP although the operation mode is now the contingency one; the
    // mode is copied on its own and checked below.
    EXPECT_EQ(ev.UFWS(), "SP");
    EXPECT_EQ(ev.VersaoProduto(), host.NFe.Versao());
    EXPECT_EQ(ev.ArquivoServidoresHom(), host.NFe.ArquivoServidoresHom());
    EXPECT_EQ(ev.DiretorioEsquemas(), host.NFe.DiretorioEsquemas());
    EXPECT_EQ(ev.DiretorioTemplates(), host.NFe.DiretorioTemplates());
    EXPECT_EQ(ev.DiretorioLog(), host.NFe.DiretorioLog());
    EXPECT_EQ(ev.VersaoManual(), host.NFe.VersaoManual());
    EXPECT_EQ(ev.Ambiente(), akHomologacao);
    EXPECT_TRUE(ev.ValidarEsquemaAntesEnvio());
    EXPECT_EQ(ev.DiretorioXmlDestinatario(), host.NFe.DiretorioXmlDestinatario());
    EXPECT_EQ(ev.DiretorioDownloads(), host.Dir / "Baixados/");
    // The letter's print settings have their source in the DANFE's: the copies come from the same
    // field, the model from the one kept for the letter, ModeloRTMCCe.
    EXPECT_EQ(ev.ImpressaoCCeSettings().QtdeCopias(), 3);
    EXPECT_EQ(ev.ImpressaoCCeSettings().ModeloRTM(), "MinhaCCe.rtm");
    EXPECT_TRUE(ev.AnexarDanfePDF());
    EXPECT_EQ(ev.DiretorioLogErro(), host.NFe.DiretorioLogErro());
    EXPECT_EQ(ev.ModoOperacao(), moSVCAN);
    EXPECT_TRUE(ev.SalvarLogsEmDisco == host.NFe.SalvarLogsEmDisco());

    const std::string cce = host.NFe.MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 1, "");
    // The same arguments through both doors must give the same text, so the main component adds
    // nothing and loses nothing on the way.
    EXPECT_EQ(cce, ev.MontarXmlCCe(kChave, "Endereco correto: Rua A, 10", kDh, "35", 1, ""));
    const std::string assinado = host.NFe.AssinarCCe("<e>" + cce + "</e>");
    EXPECT_TRUE(ValidaAssinatura(assinado));
    host.NFe.AdicionarItens("4", "9");
    // An item added through the main component lands in the events component's own list, the one
    // its extension request is built from.
    EXPECT_EQ(ev.ItensQuantidade().itens().Items(), std::vector<std::string>{"4"});
    // The EPEC front door drops the byte-order mark of the document it returns.
    const std::string epec = host.NFe.GerarXMLEPECDestinatario(
        "ID110110" + kChave + "01", EnvEvento({assinado}), RetEnvEvento({{kChave, "110110", "1", "136"}}), "");
    // A leading byte-order mark would come before the declaration, so a text that starts with it
    // proves the mark is gone.
    EXPECT_TRUE(StartsStr("<?xml", epec)) << epec;
    // The builder's exception passes through the main component with its class and message
    // unchanged.
    ExpectRaises({{[&] { host.NFe.MontarXmlCCe("", "Endereco correto: Rua A, 10", kDh, "35", 1, ""); },
                   "EzebEventoCheckParams", "Chave da NF-e está vazia."}});
}

}  // namespace
}  // namespace zeb::test
