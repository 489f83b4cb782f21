// What the version classes change in the filling: the emission type, the entry check, the
// identification and protocol fields, the contingency data, transport, items and lots.
#include <span>

#include "core/zebNFe.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

// A fixed type 1 makes NotasDoLote take the notes with their protocol whenever business rules
// apply.
int TzebNFeDanfeDados202::GetTpEmis() { return 1; }

void TzebNFeDanfeDados202::ValidarXmlEntrada() { ValidaAssinatura(); }

// The word is searched for in the batch as a whole, not note by note.
void TzebNFeDanfeDados202::ValidaAssinatura() {
    if (Pos("Signature", fXml) == 0)
        throw zebNFeDanfe::EzebNFeReportException("A Nota não possui Assinatura", DiretorioLogErro());
}

// The first tpEmis of the whole input decides for every note of it.
int TzebNFeDanfeDados30::GetTpEmis() { return StrToInt(GetValueTag("tpEmis", fXml)); }

// All notes are checked before PopulaDataSet appends its first row, so one refused note stops the
// whole batch. This override does not call the signature check of version 2.02.
void TzebNFeDanfeDados30::ValidarXmlEntrada() {
    // Types 6 and 7 print from the note with its protocol as 1 and 3 do, so they are
    // checked alike: without it they would print blank and report success.
    const int tpEmis = GetTpEmis();
    // The remaining emission types leave here with no protocol demanded; their protocol fields are
    // settled in GetDadosIdNF.
    if (tpEmis != 1 && tpEmis != 3 && tpEmis != 6 && tpEmis != 7) return;
    const int n = GetNumNotas();
    const std::vector<std::string> notas = TzebNFeXmlUtils::getNotasXPath(fXml, true);
    for (int i = 0; i < n; ++i) {
        const std::string nota = nfeutils::Item(notas, i);
        auto falha = [&](const char* motivo) {
            return zebNFeDanfe::EzebNFeReportException(motivo, DiretorioLogErro());
        };
        if (Pos("protNFe", nota) == 0)
            throw falha("O Xml não é válido para impressão em modo Normal / SCAN");
        const std::string cStat = GetValueTag("cStat", nota);
        // Codes 301 and 302 pass as well, though GetDadosCarimbos does not count them as
        // authorised, so the denied stamp can still be put on such notes.
        if (cStat != "100" && cStat != "301" && cStat != "302")
            throw falha("Danfe não autorizada para Impressão.");
        if (GetValueTag("nProt", nota).empty()) throw falha("Número de Protocolo não encontrado.");
    }
}

// ---- identification, key, transport and items by version -------------------------------

namespace {

// The text between the first start tag and the first end tag of the name that follows it.
std::string Trecho(const std::string& aXml, const std::string& aTag) {
    const size_t s = aXml.find("<" + aTag + ">");
    if (s == std::string::npos) return "";
    const size_t e = aXml.find("</" + aTag + ">", s);
    // The end tag is left off and the callers add it back. If the group is missing they search a
    // lone end tag and find no value.
    return e == std::string::npos ? "" : aXml.substr(s, e - s);
}

}  // namespace

void TzebNFeDanfeDados202::GetDadosIdNF() {
    TzebNFeDanfeDados::GetDadosIdNF();
    const std::string tpNF = GetValueTag("tpNF", Trecho(fXmlNF, "ide") + "</ide>");
    // The operation type is shifted by one, "0" to "1" and "1" to "2"; any other value leaves the
    // field unset.
    if (tpNF == "0" || tpNF == "1") Campo("nTpNF", tpNF == "0" ? "1" : "2");
}

void TzebNFeDanfeDados202::GetDadosTransp() {
    TzebNFeDanfeDados::GetDadosTransp();
    // The base method has just written a shifted code, so this must follow it to put the note's
    // own modFrete in its place.
    Campo("TraModFrete", GetValueTag("modFrete", Trecho(fXmlNF, "transp") + "</transp>"));
}

void TzebNFeDanfeDados30::GetDadosIdNF() {
    TzebNFeDanfeDados202::GetDadosIdNF();
    // This undoes the shift made by version 2.02: the field now holds the tpNF of the note itself,
    // "0" or "1".
    Campo("nTpNF", GetValueTag("tpNF", GetValueTagTratado("ide", fXmlNF, false)));
    // The type is read from this note, whereas GetTpEmis takes the first one in the batch.
    const std::string tpEmis = GetValueTag("tpEmis", fXmlNF);
    if (tpEmis == "1" || tpEmis == "3" || tpEmis == "6" || tpEmis == "7") {
        Campo("nProt", GetValueTag("nProt", fXmlNF));
        Campo("dhRecbto", GetValueTag("dhRecbto", fXmlNF));
        Campo("xMsg", TagTexto("xMsg", fXmlNF));
    } else if (tpEmis == "2" || tpEmis == "4" || tpEmis == "5") {
        // When both protocols are present the EPEC one wins. It goes to nProtEpec and leaves nProt
        // unwritten, while both kinds share dhRecbto.
        if (!ProtocoloDPEC().empty() && ProtocoloEPEC().empty()) {
            Campo("nProt", ProtocoloDPEC());
            Campo("dhRecbto", DataHoraDPEC());
        } else if (!ProtocoloEPEC().empty()) {
            Campo("nProtEpec", ProtocoloEPEC());
            Campo("dhRecbto", DataHoraEPEC());
        } else {
            Campo("nProt", "");
            Campo("dhRecbto", "");
        }
    }
}

void TzebNFeDanfeDados30::GetDadosChaveNF() {
    TzebNFeDanfeDados202::GetDadosChaveNF();
    const std::string tpEmis = GetValueTag("tpEmis", fXmlNF);
    // The additional barcode exists only for types 2 and 5; for other types CodBarraDadosNFe is
    // not written.
    if (tpEmis != "2" && tpEmis != "5") return;
    // Only the exact text "0.00" gives "2". Any other value, a missing one included, gives "1",
    // and the substitution tax below follows the same rule.
    const std::string proprio = GetValueTag("vBC", fXmlNF) == "0.00" ? "2" : "1";
    const std::string st = GetValueTag("vBCST", fXmlNF) == "0.00" ? "2" : "1";
    // Both tags start with year, month and day in ten characters, so positions 9 and 10 hold the
    // day.
    const std::string dia =
        Copy(GetValueTag(danfe::VersaoComHora(fXmlNF) ? "dhEmi" : "dEmi", fXmlNF), 9, 2);
    std::string total = GetValueTag("vNF", fXmlNF);
    const int ponto = Pos(".", total);
    // The total goes into the code without its decimal point: "1234.56" becomes "123456".
    if (ponto > 0) total = Delete(total, ponto, 1);
    // A recipient abroad has no Brazilian document: fourteen zeros stand for it.
    const std::string uf = Campo("DestUF");
    const std::string documento = uf == "EX" ? std::string(14, '0') : GetGovUtils().Czro(Campo("DestCNPJ"), 14);
    Campo("CodBarraDadosNFe", CalculaDadosDaNFe(GetUFCode(uf), tpEmis, documento, total, proprio, st, dia,
                                                DiretorioLogErro()));
}

std::string TzebNFeDanfeDados30::GetCodigoBarrasNFeOffline() {
    if (fXml.empty())
        throw zebNFeDanfe::EzebNFeReportException(
            "XML informado para o cálculo do código de barras está vazio.", DiretorioLogErro());
    // The barcode is not computed on its own: the complete fill runs, entry check included, and
    // the value is then read from the row the main data set stands on.
    PopulaDataSet();
    return Campo("CodBarraDadosNFe");
}

void TzebNFeDanfeDados40::GetDadosIdNF() {
    TzebNFeDanfeDados30::GetDadosIdNF();
    // Versions with a time take the hour from dhSaiEnt; older ones have it ready in its own tag.
    Campo("hSaida", danfe::VersaoComHora(fXmlNF) ? ConverteHora(GetValueTag("dhSaiEnt", fXmlNF), DiretorioLogErro())
                                                 : GetValueTag("hSaiEnt", fXmlNF));
    // This test uses the batch-wide type, and the justification is joined to the phrase the base
    // method wrote, in the form "phrase [reason]".
    if (GetTpEmis() > 1) {
        const std::string xJust = TagTexto("xJust", fXmlNF);
        Campo("FraseContingencia", Format("%s [%s]", {Campo("FraseContingencia"), xJust}));
        Campo("dhContingencia", GetValueTag("dhCont", fXmlNF));
        Campo("JustContingencia", xJust);
    }
}

void TzebNFeDanfeDados40::GetDadosTransp() {
    // The base call must come first, because the lookup below needs the unshifted freight code it
    // leaves in TraModFrete.
    TzebNFeDanfeDados202::GetDadosTransp();
    static const std::pair<const char*, const char*> k310[] = {
        {"0", "-Emitente"}, {"1", "-Dest/Rem"}, {"2", "-Terceiros"}, {"9", "-Sem Frete"}};
    static const std::pair<const char*, const char*> k400[] = {
        {"0", " - Rem."}, {"1", " - Dest."}, {"2", " - Terc."}, {"3", " - Rem."}, {"4", " - Dest."}, {"9", "-Sem Frete"}};
    const std::string mod = Campo("TraModFrete");
    const bool v400 = ContainsText(fXmlNF, "versao=\"4.00\"");
    // The version selects the table, since the same code reads differently: "0" gives "0-Emitente"
    // before 4.00 and "0 - Rem." in it. A code absent from the table leaves TraDescMod unset.
    for (const auto& [codigo, descricao] : v400 ? std::span<const std::pair<const char*, const char*>>(k400)
                                                : std::span<const std::pair<const char*, const char*>>(k310))
        if (mod == codigo) Campo("TraDescMod", mod + descricao);
}

void TzebNFeDanfeDados40::GetDadosItem(const std::string& aXmlItem, const std::string& aItem) {
    TzebNFeDanfeDados30::GetDadosItem(aXmlItem, aItem);
    const std::string csosn = GetValueTag("CSOSN", aXmlItem);
    // Simples Nacional items carry a CSOSN instead of a CST, so it takes over the same column. The
    // service test comes last and blanks the column for ISSQN items.
    if (!csosn.empty()) CampoItem("ItemCST", csosn);
    if (!GetValueTag("ISSQN", aXmlItem).empty()) CampoItem("ItemCST", "");
}

void TzebNFeDanfeDados60::GetDadosItem(const std::string& aXmlItem, const std::string& aItem) {
    TzebNFeDanfeDados50::GetDadosItem(aXmlItem, aItem);
    // The group gets its tag back because the lot and import paths both start at /prod.
    const std::string prod = "<prod>" + GetValueTag("prod", aXmlItem) + "</prod>";
    GetDadosRastros(prod);
    GetDadosDeclaracoesImportacao(prod);
}

// Nothing is done here because GetDadosRastros writes the lots of this version as rows of their
// own.
void TzebNFeDanfeDados60::GetDadosMed_NLotes(const std::string&) {}

void TzebNFeDanfeDados60::GetDadosMed_1Lote(const std::string& aXmlItem) {
    CampoItem("ItemNLote", TagTexto("nLote", aXmlItem));
    // A missing price shows as "0,00", while the text fields around it stay blank.
    CampoItem("ItemVPMC", VirgulaDecimal(GetValueTag("vPMC", aXmlItem)));
    CampoItem("ItemXMotivoIsencao", TagTexto("xMotivoIsencao", aXmlItem));
    CampoItem("ItemCProdANVISA", TagTexto("cProdANVISA", aXmlItem));
}

void TzebNFeDanfeDados60::GetDadosRastros(const std::string& aProd) {
    TStringList nos;
    GetGovUtils().XPathSelectNodes(aProd, "/prod/rastro", nos, "", false);
    TzebDataSet& ds = *fDataSetRastro;
    // The number comes from the current item row and ties each lot to it, so this must run while
    // that item is still the current one.
    const std::string item = fDataSetItens->FieldByName("Item").AsString();
    for (int i = 0; i < nos.Count(); ++i) {
        ds.Append();
        ds.FieldByName("Item").SetAsString(item);
        ds.FieldByName("nLote").SetAsString(TagTexto("nLote", nos[i]));
        ds.FieldByName("qLote").SetAsString(GetValueTag("qLote", nos[i]));
        ds.FieldByName("dFab").SetAsString(ConverteData(GetValueTag("dFab", nos[i]), DiretorioLogErro()));
        ds.FieldByName("dVal").SetAsString(ConverteData(GetValueTag("dVal", nos[i]), DiretorioLogErro()));
        ds.FieldByName("cAgreg").SetAsString(GetValueTag("cAgreg", nos[i]));
        ds.Post();
    }
    // A blank row is added only when the item has no lots and the data set holds none yet, so the
    // data set is not left empty.
    if (nos.Count() == 0 && ds.RecordCount() == 0) {
        ds.Append();
        ds.Post();
    }
}

void TzebNFeDanfeDados60::GetDadosDeclaracoesImportacao(const std::string& aProd) {
    TStringList declaracoes;
    GetGovUtils().XPathSelectNodes(aProd, "/prod/DI", declaracoes, "", false);
    TzebDataSet& ds = *fDataSetDeclaracoesImportacao;
    const std::string item = fDataSetItens->FieldByName("Item").AsString();
    // The row is left open on purpose: the caller may still add the fields of an addition and must
    // then post it.
    auto declaracao = [&](const std::string& di) {
        ds.Append();
        ds.FieldByName("Item").SetAsString(item);
        for (const char* tag : {"nDI", "xLocDesemb", "UFDesemb", "tpViaTransp", "tpIntermedio", "CNPJ",
                                "UFTerceiro", "cExportador"})
            ds.FieldByName(tag).SetAsString(TagTexto(tag, di));
        for (const char* tag : {"dDI", "dDesemb"})
            ds.FieldByName(tag).SetAsString(ConverteData(GetValueTag(tag, di), DiretorioLogErro()));
        ds.FieldByName("vAFRMM").SetAsString(VirgulaDecimal(GetValueTag("vAFRMM", di)));
    };
    for (int i = 0; i < declaracoes.Count(); ++i) {
        const std::string& di = declaracoes[i];
        TStringList adicoes;
        GetGovUtils().XPathSelectNodes(di, "/DI/adi", adicoes, "", false);
        // Each addition gets a row that repeats its declaration, so a DI with three additions
        // gives three rows.
        for (int k = 0; k < adicoes.Count(); ++k) {
            declaracao(di);
            for (const char* tag : {"nAdicao", "nSeqAdic", "cFabricante", "nDraw"})
                ds.FieldByName(tag).SetAsString(TagTexto(tag, adicoes[k]));
            ds.FieldByName("vDescDI").SetAsString(VirgulaDecimal(GetValueTag("vDescDI", adicoes[k])));
            ds.Post();
        }
        // A declaration without additions still gets one row, with the addition fields unset.
        if (adicoes.Count() == 0) {
            declaracao(di);
            ds.Post();
        }
    }
    // As with the lots, one blank row stands in when there is no declaration and no earlier row.
    if (declaracoes.Count() == 0 && ds.RecordCount() == 0) {
        ds.Append();
        ds.Post();
    }
}

namespace {
// The main component computes the offline barcode through the version-3.0 print data.
[[maybe_unused]] const bool kCodigoBarrasRegistrado = (NFeAnexos().CodigoBarrasNFeOffline =
                                                           [](const std::string& aXml) {
                                                               // Each call builds its own object, so no rows or
                                                               // protocols carry over between calls. The assignment
                                                               // runs during static initialisation, and the comma
                                                               // operator gives the constant its value of true.
                                                               TzebNFeDanfeDados30 dados;
                                                               dados.SetXml(aXml);
                                                               return dados.GetCodigoBarrasNFeOffline();
                                                           },
                                                       true);
}  // namespace

}  // namespace zeb
