/*
 * Pins the text conversions of zebNFeUtils: dates and times, enumeration texts, values picked out
 * of raw XML, escaping and small list helpers. The checks are mostly tables of input and expected
 * output, and the tests need no fixture or running order. Refusals go through RaisedBy or
 * ExpectRaises, which turn an exception into its class name and message, so the exact wording is
 * part of what is pinned. Helpers that can raise receive LogDir(), which keeps their log lines in
 * the tests' own folder. Some conversions refuse unknown input while others fall back to a
 * default, and the tests keep the two apart.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/zebStrUtils.h"

#include "core/zebNFeUtils.h"
#include "tests/core/NFeUtilsTest.h"

namespace zeb {
namespace {

using test::LogDir;
using test::RaisedBy;

// --- Dates and times ----------------------------------------------------------------------

TEST(NFeUtilsText, DatesAndTimes) {
    // The time and the offset are dropped, so the result is the bare date at midnight.
    EXPECT_EQ(XmlDateToDateTime("2024-03-05T10:11:12-03:00", LogDir()), EncodeDate(2024, 3, 5));
    // Blanks around the date are trimmed, and a text of blanks alone gives an empty result instead
    // of an exception.
    EXPECT_EQ(ConverteData(" 2024-03-05 ", LogDir()), "05/03/2024");
    EXPECT_EQ(ConverteData("  ", LogDir()), "");
    // The version decides which form is accepted: 4.00 takes a date with or without a time, 3.10
    // needs the time, and 2.00 refuses it. The refusals are in the table below.
    EXPECT_EQ(ConverteDataComVersaoNFe("2024-03-05T10:11:12-03:00", "4.00", LogDir()), "05/03/2024");
    EXPECT_EQ(ConverteDataComVersaoNFe("2024-03-05", "4.00", LogDir()), "05/03/2024");
    EXPECT_EQ(ConverteDataComVersaoNFe("2024-03-05T10:11:12-03:00", "3.10", LogDir()), "05/03/2024");
    EXPECT_EQ(ConverteHora("", LogDir()), "");

    // The two date helpers report bad digits differently: XmlDateToDateTime lets EConversionError
    // through, whose message is not compared, while ConverteData names the part that failed. For
    // times, "hora inválida" means that the text as a whole has the wrong form, here for lack of
    // an offset, and "Hora inválida" with a capital means that the hour part is bad.
    test::ExpectRaises({
        {[] { XmlDateToDateTime("2024-03-5", LogDir()); }, "EzebNFEConvertDateException",
         "Erro na conversão de datas: dia inválido"},
        {[] { XmlDateToDateTime("2024-02-30", LogDir()); }, "EzebNFEConvertDateException",
         "Erro na conversão de datas: data inválida"},
        {[] { XmlDateToDateTime("2024-ab-05", LogDir()); }, "EConversionError", nullptr},
        {[] { ConverteData("2024-03-5", LogDir()); }, "EzebNFEConvertDateException",
         "Erro na conversão de datas: data inválida"},
        {[] { ConverteData("20x4-03-05", LogDir()); }, "EzebNFEConvertDateException",
         "Erro na conversão de datas: ano inválido"},
        {[] { ConverteData("2024-0x-05", LogDir()); }, "EzebNFEConvertDateException",
         "Erro na conversão de datas: mês inválido"},
        {[] { ConverteDataComVersaoNFe("2024-03-05", "3.10", LogDir()); },
         "EzebNFEConvertDateException", "Erro na conversão de datas: data inválida"},
        {[] { ConverteDataComVersaoNFe("2024-03-05T10:11:12-03:00", "2.00", LogDir()); },
         "EzebNFEConvertDateException", "Erro na conversão de datas: data inválida"},
        {[] { ConverteHora("2024-03-05T10:11:12", LogDir()); }, "EzebNFEConvertHoraException",
         "Erro na conversão de horas: hora inválida"},
        {[] { ConverteHora("2024-03-05Txx:11:12-03:00", LogDir()); },
         "EzebNFEConvertHoraException", "Erro na conversão de horas: Hora inválida"},
        {[] { ConverteHora("2024-03-05T10:1x:12-03:00", LogDir()); },
         "EzebNFEConvertHoraException", "Erro na conversão de horas: minuto inválido"},
    });
}

// Each part has its own range, so 23:59:59 passes while hour 24, minute 61 and second 60 are
// refused. "-1" and "+5" fill the two characters of a part and would pass as signed numbers, so a
// part must consist of digits.
TEST(NFeUtilsText, TimesWithinTheClockPassAndOthersNameTheirPart) {
    struct TCaso {
        const char* DataHora;
        const char* Hora;      // nullptr: refused
        const char* Mensagem;  // of the refusal
    } casos[] = {
        {"2024-03-05T10:11:12-03:00", "10:11:12", nullptr},
        {"2024-03-05T00:00:00-03:00", "00:00:00", nullptr},
        {"2024-03-05T23:59:59-03:00", "23:59:59", nullptr},
        {"2024-03-05T10:61:00-03:00", nullptr, "Erro na conversão de horas: minuto inválido"},
        {"2024-03-05T24:00:00-03:00", nullptr, "Erro na conversão de horas: Hora inválida"},
        {"2024-03-05T10:00:60-03:00", nullptr, "Erro na conversão de horas: segundo inválido"},
        {"2024-03-05T10:00:1x-03:00", nullptr, "Erro na conversão de horas: segundo inválido"},
        {"2024-03-05T-1:00:00-03:00", nullptr, "Erro na conversão de horas: Hora inválida"},
        {"2024-03-05T10:+5:00-03:00", nullptr, "Erro na conversão de horas: minuto inválido"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.DataHora);
        if (c.Hora) {
            EXPECT_EQ(ConverteHora(c.DataHora, LogDir()), c.Hora);
            continue;
        }
        // The lambda may hold c by reference because RaisedBy calls it before returning.
        const test::TRaised r = RaisedBy([&] { ConverteHora(c.DataHora, LogDir()); });
        EXPECT_EQ(r.ClassName, "EzebNFEConvertHoraException");
        EXPECT_EQ(r.Message, c.Mensagem);
    }
}

// --- Versions, modes and enumeration texts ------------------------------------------------

TEST(NFeUtilsText, VersionsRoundTripAndRefuseOthers) {
    // Listed in the order of the enumerators, because the loop uses the enumerator value as the
    // index. A new version needs its text at the same position.
    const char* const manuais[] = {"2.0.2a", "3.0", "4.0", "5.0", "5.0a", "6.0"};
    for (int v = vm202a; v <= vm60; ++v) {
        EXPECT_EQ(VersaoManualToStr(static_cast<TVersaoManual>(v)), manuais[v]);
        EXPECT_EQ(StrToVersaoManual(manuais[v], LogDir()), v);
    }
    // The text must match exactly: "6.0" is known, "6.00" is not.
    const test::TRaised manual = RaisedBy([] { StrToVersaoManual("6.00", LogDir()); });
    EXPECT_EQ(manual.ClassName, "EzebNFeVersaoManualException");
    EXPECT_EQ(manual.Message, "Versão do Manual informada: 6.00 não é suportada. \rUtilize: "
                              "2.0.2a, 3.0, 4.0, 5.0, 5.0a ou 6.0");

    // Upper case is accepted on the way in, and the text given back is lower case.
    EXPECT_EQ(StrToVersaoEsquema("PL_008I2", LogDir()), pl_008i2);
    EXPECT_EQ(VersaoEsquemaToStr(pl_009k), "pl_009k");
    const test::TRaised esquema = RaisedBy([] { StrToVersaoEsquema("pl_010", LogDir()); });
    EXPECT_EQ(esquema.ClassName, "EzebNFeVersaoManualException");
    // Rebuilt from VersaoEsquemaStr, so the expected message follows the table when a schema
    // version is added.
    std::string todas;
    for (const char* nome : VersaoEsquemaStr) todas += (todas.empty() ? "" : ", ") + std::string(nome);
    EXPECT_EQ(esquema.Message, "Versão de Esquema informado: pl_010 não é suportada. \rUtilize "
                               "as seguintes versões: " + todas);
    // Since todas follows any change of the table, its two ends are pinned here as fixed text.
    EXPECT_TRUE(StartsStr("pl_005a, pl_005b, ", todas) && EndsStr("pl_009j, pl_009k", todas));

    // The versions are passed out of order and come back in ascending order.
    EXPECT_EQ(ListVersaoEsquemaToStr({pl_009, pl_005a, pl_008i1}), "pl_005a, pl_008i1, pl_009");
    EXPECT_EQ(ListVersaoEsquemaToStr({}), "");

    // The manual version of every schema version, by position ranges.
    const std::pair<TVersaoEsquema, TVersaoManual> bounds[] = {
        {pl_005a, vm30},  {pl_005f, vm30}, {pl_006e, vm40},  {pl_006j, vm40},  {pl_006m, vm50},
        {pl_006v, vm50},  {pl_008a, vm50a}, {pl_008i2, vm50a}, {pl_009, vm60}, {pl_009k, vm60}};
    // Each range is probed at two members, for example pl_006e and pl_006j for vm40, so a shifted
    // boundary shows up as the neighbouring manual version.
    for (const auto& [esq, man] : bounds) EXPECT_EQ(GetVersaoManualDoEsquema(esq, LogDir()), man);
    // 35 belongs to none of the ranges and has to raise instead of falling into the last one.
    EXPECT_EQ(RaisedBy([] { GetVersaoManualDoEsquema(static_cast<TVersaoEsquema>(35), LogDir()); })
                  .Message,
              "A Versão de Esquema não está referenciada a nenhuma versão de Manual de Integração.");
}

TEST(NFeUtilsText, ModesAndQueryKinds) {
    EXPECT_EQ(StrToModoOperacao("svcRS", LogDir()), moSVCRS);
    EXPECT_EQ(ModoOperacaoToString(moEPEC), "EPEC");
    // A value without a text reads as NORMAL here, whereas an unknown text raises in
    // StrToModoOperacao.
    EXPECT_EQ(ModoOperacaoToString(static_cast<TModoOperacao>(9)), "NORMAL");
    // The number is the position in the list Ultimo, Especifico, Chave, counted from 0.
    EXPECT_EQ(StrToTipoConsulta("chave", LogDir()), 2);
    EXPECT_EQ(StrToTipoConsulta("Ultimo", LogDir()), 0);
    test::ExpectRaises({
        {[] { StrToModoOperacao("Scan", LogDir()); }, "EzebNFeModoOperacaoException",
         "Modo Operação informado: Scan não é suportado. \rUtilize: Normal, EPEC, SVCAN ou SVCRS"},
        {[] { StrToTipoConsulta("nsu", LogDir()); }, "EzebTipoConsultaException",
         "Tipo Consulta informado nsu não é suportado. \rUtilize: Ultimo, Especifico, Chave"},
        {[] { StrToUseTLS("tls", LogDir()); }, "EzebNFeModoOperacaoException",
         "UseTLS informado: tls não é suportado. \rUtilize: NoTLSSupport, UseImplicitTLS, "
         "UseRequireTLS ou UseExplicitTLS"},
    });
}

TEST(NFeUtilsText, SmallEnumerationTexts) {
    const char* const cert[] = {"MEMORY", "LOCALMACHINE", "FILE", "ACTIVEDIRECTORY", "SMARTCARD"};
    // The index doubles as the enumerator value, so cert has to keep the order of
    // TCertificadoKind. The way back is tried in lower case to show that case is ignored.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TipoCertificadoToString(static_cast<TCertificadoKind>(i)), cert[i]);
        EXPECT_EQ(StrToTipoCertificado(LowerCase(cert[i])), i);
    }
    // Unknown certificate kinds fall back to FILE in both directions and never raise, unlike
    // StrToUseTLS.
    EXPECT_EQ(TipoCertificadoToString(static_cast<TCertificadoKind>(7)), "FILE");
    EXPECT_EQ(StrToTipoCertificado("pkcs"), ckFile);

    EXPECT_EQ(ImprimirFrenteVersoToStr(fvHorizontal), "HORIZONTAL");
    EXPECT_EQ(ImprimirFrenteVersoToStr(static_cast<TImprimirFrenteVersoKind>(5)), "DESABILITADO");
    EXPECT_EQ(StrToImprimirFrenteVerso("vertical"), fvVertical);
    EXPECT_EQ(StrToImprimirFrenteVerso("?"), fvDesabilitado);

    EXPECT_EQ(UseTLSToStr(utUseRequireTLS), "UseRequireTLS");
    EXPECT_EQ(UseTLSToStr(static_cast<TUseTLS>(8)), "NoTLSSupport");
    EXPECT_EQ(StrToUseTLS("useexplicittls", LogDir()), utUseExplicitTLS);

    EXPECT_EQ(tpEvePedProrrogacaoToStr(tEPP2), "111501");
    EXPECT_EQ(tpEveCanPedProrrogacaoToStr(tECPP1), "111502");
    EXPECT_EQ(tpEveAutorInteressadoToStr(taiTransportador), "3");
    // Event codes have no default: a value without a text gives an empty string.
    EXPECT_EQ(tpEveAutorInteressadoToStr(static_cast<TTipoAutorInteressado>(4)), "");
    EXPECT_EQ(tpEveTpAutorizacaoAutorInterToStr(tEAIPermite), "1");
    EXPECT_EQ(tpEveTpAutorCompEntregaToStr(tacOutros), "9");
    EXPECT_EQ(tpEveTpAutorCompEntregaToStr(static_cast<TTipoAutorCompEntrega>(4)), "");
    EXPECT_EQ(GetTipoAmbiente(akHomologacao), "2");
    EXPECT_EQ(GetDescricaoManifestacao(tmdCienciaOperacao), "Ciencia da Operacao");
    EXPECT_EQ(GetDescricaoManifestacao(tmdOperacaoNaoRealizada), "Operacao nao Realizada");
    EXPECT_EQ(GetDescricaoManifestacao(static_cast<TTipoManifestacaoDestinatario>(210230)), "");
}

// --- Tag pickers --------------------------------------------------------------------------

const char kRetorno[] =
    "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><cStat>100</cStat>"
    "<protNFe versao=\"4.00\"><infProt><nProt>135240000012345</nProt><cStat>101</cStat>"
    "</infProt></protNFe></retConsSitNFe>";

// A start tag that is not found counts as position 0, which explains the odd offsets. For tag x in
// <ab><x y="1">v</x></ab> the value starts at character 1 + 2 = 3, the b of <ab>, and ends before
// </x>. A missing end tag, or one that stands before the start tag, gives an empty value.
TEST(NFeUtilsText, GetValueTagKeepsItsDocumentedBehaviour) {
    struct TRow {
        const char *tag, *xml, *value;
    } rows[] = {
        // The first element of the name wins, also below a root in the NF-e namespace.
        {"cStat", kRetorno, "100"},
        {"NFe", "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>", "<a>1</a>"},
        // A start tag with attributes is not found: the value then starts at character
        // length(tag) + 2 of the text and runs to the first end tag.
        {"infEvento", "<infEvento Id=\"ID1\"><x>1</x></infEvento>", " Id=\"ID1\"><x>1</x>"},
        {"x", "<ab><x y=\"1\">v</x></ab>", "b><x y=\"1\">v"},
        {"a", "<a/>", ""},
        {"a", "<a>open", ""},
        {"b", "</b><b>late</b>", ""},
        {"nome", "<nome>José</nome>", "José"},
    };
    for (const TRow& r : rows) EXPECT_EQ(GetValueTag(r.tag, r.xml), r.value) << r.xml;
    // protNFe carries versao: the parent value starts early and still holds the child.
    EXPECT_EQ(GetValueTagFilho("protNFe", "cStat", kRetorno), "100");
    // infProt has no attributes, so the parent value starts inside it, past the outer cStat 100,
    // and the first cStat left is 101.
    EXPECT_EQ(GetValueTagFilho("infProt", "cStat", kRetorno), "101");
}

TEST(NFeUtilsText, FixedWidthPickers) {
    // An access key has 44 digits. It appears twice in the text below, once behind the NFe prefix
    // of Id and once bare in chNFe, so that both pickers can be checked against it.
    const std::string key = "43171207364617000135550000000120141000120146";
    const std::string xml = "<infNFe Id=\"NFe" + key + "\" versao=\"4.00\"><tpAmb>2</tpAmb>" +
                            "<chNFe>" + key + "</chNFe>" + kRetorno + "<nRec>351000012345678</nRec>";
    EXPECT_EQ(ObterNotaID(xml), key);
    EXPECT_EQ(ObterChaveNota(xml), key);
    EXPECT_EQ(ObterNumProt(xml), "135240000012345");
    EXPECT_EQ(ObterTpAmb(xml), "2");
    // The outer cStat comes first and wins over the 101 inside infProt.
    EXPECT_EQ(ObtercStat(xml), "100");
    EXPECT_EQ(ObterNumRecibo(xml), "351000012345678");
    // Text without the wanted tag gives an empty string, not an exception. The pickers in the
    // braces must share one signature for the list to compile.
    for (auto picker : {ObterNotaID, ObterChaveNota, ObterNumProt, ObterTpAmb, ObtercStat})
        EXPECT_EQ(picker("<x/>"), "");
}

// The attribute is found by its name, not by a fixed text: order, line breaks, quote style and
// blanks around the equals sign do not matter. The element name has to match in full, or
// infNFeSupl with NFe1 would be taken first, and an Id without the NFe prefix gives no key.
TEST(NFeUtilsTags, ObterNotaIDReadsTheIdAttributeWhateverItsForm) {
    const std::string key = "43171207364617000135550000000120141000120146";
    const struct {
        std::string Xml, Key;
    } casos[] = {
        {"<infNFe Id=\"NFe" + key + "\" versao=\"4.00\">", key},
        {"<?xml version=\"1.0\"?>\n<NFe>\n  <infNFe versao=\"4.00\" Id=\"NFe" + key + "\">", key},
        {"<infNFe versao='4.00'\n   Id = 'NFe" + key + "'>", key},
        {"<infNFe versao=\"a>b\" Id=\"NFe" + key + "\"/>", key},  // ">" inside a value
        {"<infNFeSupl Id=\"NFe1\"/><infNFe Id=\"NFe" + key + "\">", key},
        {"<infNFe Id=\"ID" + key + "\">", ""},
        {"<infNFe versao=\"4.00\">", ""},
        {"<infNFe Id=NFe" + key + ">", ""},  // not XML: no key is guessed
    };
    for (const auto& c : casos) EXPECT_EQ(ObterNotaID(c.Xml), c.Key) << c.Xml;
}

// A batch of two NFC-e notes (each with infNFeSupl) and their protocols.
std::string LoteNFCe(bool comProtocolo) {
    std::string lote = "<enviNFe>";
    for (const char* n : {"1", "2"}) {
        lote += std::string("<NFe><infNFe Id=\"NFe") + n + "\" versao=\"4.00\"><nNF>" + n +
                "</nNF></infNFe><infNFeSupl><qrCode>q</qrCode></infNFeSupl></NFe>";
        // The protocol directly follows its note, because GetNota with true returns the text from
        // the infNFe start tag through the end of protNFe.
        if (comProtocolo) lote += std::string("<protNFe><nProt>") + n + "</nProt></protNFe>";
    }
    return lote + "</enviNFe>";
}

TEST(NFeUtilsText, NotesOfABatchCountInfNFeOnly) {
    const std::string lote = LoteNFCe(true);
    // infNFeSupl starts with the same letters, so counting by prefix would give 4 here.
    EXPECT_EQ(TzebNFeXmlUtils::GetNumNotas(lote), 2);
    // Notes are counted from 0, and false ends the text at the infNFe end tag.
    EXPECT_EQ(TzebNFeXmlUtils::GetNota(1, lote, false),
              "<infNFe Id=\"NFe2\" versao=\"4.00\"><nNF>2</nNF></infNFe>");
    EXPECT_EQ(TzebNFeXmlUtils::GetNota(0, lote, true),
              "<infNFe Id=\"NFe1\" versao=\"4.00\"><nNF>1</nNF></infNFe><infNFeSupl><qrCode>q"
              "</qrCode></infNFeSupl></NFe><protNFe><nProt>1</nProt></protNFe>");
    // An index past the last note gives an empty string, and so does asking for the protocol of a
    // batch that has none.
    EXPECT_EQ(TzebNFeXmlUtils::GetNota(2, lote, false), "");
    EXPECT_EQ(TzebNFeXmlUtils::GetNota(1, LoteNFCe(false), true), "");
    EXPECT_EQ(TzebNFeXmlUtils::GetNumNotas("<infNFeSupl/>"), 0);
}

TEST(NFeUtilsText, CancelledNote) {
    const std::string key = "43171207364617000135550000000120141000120146";
    auto evento = [](const std::string& chave, const char* tipo) {
        return "<infEvento Id=\"ID" + std::string(tipo) + "\"><chNFe>" + chave +
               "</chNFe><tpEvento>" + tipo + "</tpEvento></infEvento>";
    };
    // The 110110 event comes first and must not end the search, since 110111 is the type that
    // marks the note as cancelled.
    EXPECT_TRUE(TzebNFeXmlUtils::NFeIsCancelado(key, evento(key, "110110") + evento(key, "110111")));
    EXPECT_FALSE(TzebNFeXmlUtils::NFeIsCancelado(key, evento(key, "110110")));
    // Replacing the first digit keeps the length at 44, so the comparison fails on the content
    // alone.
    EXPECT_FALSE(TzebNFeXmlUtils::NFeIsCancelado(key, evento("1" + key.substr(1), "110111")));
    // The text breaks off inside chNFe, and a missing end tag counts as not cancelled.
    EXPECT_FALSE(TzebNFeXmlUtils::NFeIsCancelado(key, "<infEvento><chNFe>" + key));
}

// --- Text helpers -------------------------------------------------------------------------

TEST(NFeUtilsText, SplitAndVersions) {
    using V = std::vector<std::string>;
    // Separators side by side, or one at the end, give empty parts. Every character of the second
    // argument separates on its own, and an empty text gives no parts at all, not one empty part.
    EXPECT_EQ(SplitString("a;;b", ";"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitString("a;b,c", ";,"), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitString("abc", ";"), (V{"abc"}));
    EXPECT_EQ(SplitString("a;", ";"), (V{"a", ""}));
    EXPECT_EQ(SplitString("", ";"), V{});
    // A version is four non-negative numbers joined by dots, so a sign, a gap or a fifth part is
    // refused.
    for (const char* ok : {"1.2.3.4", "0.0.0.10"}) EXPECT_TRUE(ValidarVersao(ok)) << ok;
    for (const char* bad : {"1.2.3", "1.2.3.-4", "1.2.3.4.5", "1.2..4", "a.b.c.d", ""})
        EXPECT_FALSE(ValidarVersao(bad)) << bad;
}

TEST(NFeUtilsText, EscapingIsIdempotent) {
    struct TRow {
        const char *in, *out;
    } rows[] = {
        {"a<b & c", "a&lt;b &amp; c"},
        {"O'Brien \"x\" > y", "O&apos;Brien &quot;x&quot; &gt; y"},
        {"a&lt;b &amp; c&APOS;", "a&lt;b &amp; c&amp;APOS;"},
        // Numeric character references stay references.
        {"d&#39;agua &#233; &#x41;", "d&#39;agua &#233; &#x41;"},
        {"&#39 &#; &#x;", "&amp;#39 &amp;#; &amp;#x;"},
    };
    // Each output is fed back in and must not change, so text that is already escaped can be
    // passed again. Only complete references are kept: &#39; stays, while &#39 without its
    // semicolon becomes &amp;#39.
    for (const TRow& r : rows) {
        EXPECT_EQ(EscapeCaracteres(r.in), r.out) << r.in;
        EXPECT_EQ(EscapeCaracteres(r.out), r.out) << r.out;
    }
    // This check ignores case, but EscapeCaracteres does not: it turns &APOS; into &amp;APOS;. A
    // true result here therefore does not mean that escaping would leave the text alone.
    EXPECT_TRUE(ExisteCaracteresEscapados("a &AMP; b"));
    EXPECT_TRUE(ExisteCaracteresEscapados("&Apos;"));
    EXPECT_FALSE(ExisteCaracteresEscapados("a & b; &am p;"));
}

TEST(NFeUtilsText, SignatureDocumentNumberAndItemLists) {
    EXPECT_TRUE(ValidaAssinatura(
        "<NFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/>"));
    // The check compares text, so the same namespace in single quotes is not recognised.
    EXPECT_FALSE(ValidaAssinatura("<Signature xmlns='http://www.w3.org/2000/09/xmldsig#'>"));
    // The length picks the tag: 11 digits give CPF and 14 give CNPJ. With false the number comes
    // back without a tag.
    EXPECT_EQ(GetTagCnpjCpf(true, "12345678901"), "<CPF>12345678901</CPF>");
    EXPECT_EQ(GetTagCnpjCpf(true, "12345678000195"), "<CNPJ>12345678000195</CNPJ>");
    EXPECT_EQ(GetTagCnpjCpf(false, "12345678901"), "12345678901");

    // Item and quantity go into two parallel lists, where the same index belongs to the same item.
    TzebAdicionaPedidoProrrogacao itens;
    itens.AdicionarItens("1", "10.5");
    itens.AdicionarItens("2", "3");
    EXPECT_EQ(itens.itens().Text(), "1\r\n2\r\n");
    EXPECT_EQ(itens.quantidade().Text(), "10.5\r\n3\r\n");
    itens.LimparLista();
    // Counts are not negative, so a sum of 0 proves that both lists are empty.
    EXPECT_EQ(itens.itens().Count() + itens.quantidade().Count(), 0);
    EXPECT_EQ(FormatBR().DecimalSeparator, ',');
    EXPECT_EQ(FormatBR().ThousandSeparator, '.');
}

}  // namespace
}  // namespace zeb
