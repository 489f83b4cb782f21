// The fillers of the main row: emitter, recipient, identification, key, delivery place,
// totals, transport, volumes, vehicle, stamps and footer.
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace {

using danfe::CnpjOuCpf;
using danfe::TDe;

const char* const kUFs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                            "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                            "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Every occurrence is removed, not just one at the ends, and the result is then trimmed.
std::string Aparado(const std::string& s, const std::string& remover) {
    return Trim(ReplaceAll(s, remover, ""));
}

// The plate and UF written in brackets in the complementary information; the bracketed
// text is taken out of the note text so that it is not printed again.
bool PlacaDoInfCpl(std::string& aXmlNF, std::string& aPlaca, std::string& aUF) {
    const std::string c = GetValueTag("infCpl", aXmlNF);
    const int i = Pos("[", c);
    const int j = Pos("]", c);
    // Pos counts from 1 and gives 0 when nothing is found, so this demands an opening bracket
    // followed by a closing one.
    if (i == 0 || j == 0 || j < i) return false;
    std::string b = Copy(c, i, j - i + 1);
    if (!ContainsText(b, "placa")) return false;
    aXmlNF = ReplaceAll(aXmlNF, b, "");
    b = Aparado(Aparado(AnsiUpperCase(b), "["), "]");
    // Words ahead of PLACA are dropped. "[Placa: ABC1234-SP]" is by now "PLACA: ABC1234-SP", and
    // the loop below reduces it to "ABC1234-SP".
    b = Trim(Copy(b, Pos("PLACA", b), Length(b)));
    for (const char* r : {"PLACA", "VEICULO", ":"}) b = Aparado(b, r);
    aUF.clear();
    // A state code counts only after a hyphen or a space, so a plate that begins with the same
    // letters is not taken for one. The first match in table order wins.
    for (const char* uf : kUFs)
        if (Pos(std::string("-") + uf, b) > 0 || Pos(std::string(" ") + uf, b) > 0) {
            aUF = uf;
            break;
        }
    // "ABC1234-SP" ends as "ABC1234". When no state was found aUF is empty, and these same calls
    // remove the hyphens and spaces, so "ABC-1234" also becomes "ABC1234".
    b = Aparado(Aparado(Aparado(b, "-" + aUF), " " + aUF), "-");
    aPlaca = b;
    return !b.empty();
}

}  // namespace

void TzebNFeDanfeDados::GetDadosEmitente() {
    const std::string g = GetValueTagTratado("emit", fXmlNF, false);
    const std::string cpf = GetValueTag("CPF", g);
    // Here the CPF wins over the CNPJ, the reverse of the order in CnpjOuCpf.
    Campo("EmitCNPJ", cpf.empty() ? GetValueTag("CNPJ", g) : cpf);
    Campo("EmitEnd", GetValueTag("xLgr", g) + ", " + GetValueTag("nro", g));
    for (const TDe& d : {TDe{"EmitNome", "xNome"}, {"EmitFantasia", "xFant"}, {"EmitIE", "IE"},
                         {"EmitLogradouro", "xLgr"}, {"EmitNumero", "nro"}, {"EmitBairro", "xBairro"},
                         {"EmitMun", "xMun"}, {"EmitUF", "UF"}, {"EmitCep", "CEP"}, {"EmitPais", "xPais"},
                         {"EmitIEST", "IEST"}, {"EmitIM", "IM"}, {"EmitFone", "fone"},
                         {"EmitComplemento", "xCpl"}, {"EmitCRT", "CRT"}})
        Campo(d.Campo, GetValueTag(d.Tag, g));
}

void TzebNFeDanfeDados::GetDadosDestinatario() {
    const std::string g = GetValueTagTratado("dest", fXmlNF, false);
    const std::string estrangeiro = GetValueTag("idEstrangeiro", g);
    // A foreign identification takes the place of CNPJ and CPF. The version 3.0 key filler later
    // reads this field and DestUF, so the recipient must be filled before the key.
    Campo("DestCNPJ", estrangeiro.empty() ? CnpjOuCpf(g) : estrangeiro);
    Campo("DestEnd", GetValueTag("xLgr", g) + ", " + GetValueTag("nro", g));
    for (const TDe& d : {TDe{"DestIE", "IE"}, {"DestIndIE", "indIEDest"}, {"DestNome", "xNome"},
                         {"DestLogradouro", "xLgr"}, {"DestNumero", "nro"}, {"DestBairro", "xBairro"},
                         {"DestMun", "xMun"}, {"DestUF", "UF"}, {"DestCep", "CEP"}, {"DestPais", "xPais"},
                         {"DestFoneFax", "fone"}, {"DestEmail", "email"}, {"DestComplemento", "xCpl"}})
        Campo(d.Campo, GetValueTag(d.Tag, g));
}

void TzebNFeDanfeDados::GetDadosIdNF() {
    const std::string g = GetValueTagTratado("ide", fXmlNF, false);
    const bool comHora = danfe::VersaoComHora(fXmlNF);
    // The layout version picks both the tag and the converter: versions with a time read the dh
    // tags, and 4.00 notes go through the same "3.10" conversion; the others read the plain date
    // tags.
    auto data = [&](const char* comHoraTag, const char* semHoraTag) {
        return comHora ? ConverteDataComVersaoNFe(GetValueTag(comHoraTag, g), "3.10", "")
                       : ConverteData(GetValueTag(semHoraTag, g), DiretorioLogErro());
    };
    const std::string tpEmis = GetValueTag("tpEmis", g);
    Campo("tpEmis", tpEmis);
    Campo("NatOper", GetValueTag("natOp", g));
    Campo("Serie", GetValueTag("serie", g));
    Campo("DtEmissao", data("dhEmi", "dEmi"));
    Campo("DtSaida", data("dhSaiEnt", "dSaiEnt"));
    // GetDadosVolumeTranspData copies this formatted number into each volume row, so it has to be
    // written before the volumes are read.
    Campo("nNF", GetGovUtils().Czro(GetValueTag("nNF", g), 9));
    Campo("indPag", GetValueTag("indPag", g));
    Campo("cNF", GetValueTag("cNF", g));
    Campo("imprimirDuplicata", ImprimirDuplicata() ? "1" : "0");
    Campo("imprimirLocalRetiradaEntrega", ImprimirLocalRetiradaEntrega() ? "1" : "0");
    Campo("ImprimirVlrTotalDanfeSimplific", ImprimirVlrTotalDanfeSimplificado() ? "1" : "0");
    Campo("ImprimirFrenteVerso", ImprimirFrenteVersoToStr(ImprimirFrenteVerso()));
    // GetDadosCarimbos runs later and replaces this phrase when the business rules are switched
    // off.
    if (GetValueTag("tpAmb", g) == "2") Campo("FraseHomologacao", FraseHomologacao());
    // A note with no tpEmis also gets the contingency phrase, because anything other than "1"
    // counts. Version 4.0 later adds the justification to this text.
    if (tpEmis != "1") Campo("FraseContingencia", FraseContingencia());
}

void TzebNFeDanfeDados::GetDadosChaveNF() {
    // GetDadosCarimbos looks this value up among the cancelled keys, so it must be in the row
    // before the stamps are decided.
    Campo("CodBarra", TzebNFeXmlUtils::getIDNotaXPath(fXmlNF, false));
}

void TzebNFeDanfeDados::GetDadosEntrega() {
    const std::string g = GetValueTagTratado("entrega", fXmlNF, false);
    // A note without a delivery group still passes through here and gets blank delivery fields.
    Campo("EntCNPJ", CnpjOuCpf(g));
    for (const TDe& d : {TDe{"EntEnd", "xLgr"}, {"EntNumero", "nro"}, {"EntComplemento", "xCpl"},
                         {"EntBairro", "xBairro"}, {"EntMun", "xMun"}, {"EntUF", "UF"}})
        Campo(d.Campo, GetValueTag(d.Tag, g));
}

void TzebNFeDanfeDados::GetDadosCalcImposto() {
    const std::string g = GetValueTagTratado("total", fXmlNF, false);
    for (const TDe& d :
         {TDe{"BaseCalcIcms", "vBC"}, {"ValorIcms", "vICMS"}, {"BaseCalcIcmsSubs", "vBCST"},
          {"ValorIcmsSubs", "vST"}, {"ValorIcmsDeson", "vICMSDeson"}, {"ValorFCP", "vFCP"},
          {"ValorFCPST", "vFCPST"}, {"ValorFCPSTRet", "vFCPSTRet"}, {"ValorTotNota", "vNF"},
          {"ValorTotTrib", "vTotTrib"}, {"ValorTotProd", "vProd"}, {"ValorFrete", "vFrete"},
          {"ValorSeguro", "vSeg"}, {"Desconto", "vDesc"}, {"OutrasDesp", "vOutro"},
          {"ValorII", "vII"}, {"ValorIPI", "vIPI"}, {"ValorIPIDevol", "vIPIDevol"},
          {"ValorTotCOFINS", "vCOFINS"}, {"ValorTotPIS", "vPIS"}})
        Campo(d.Campo, VirgulaDecimal(GetValueTag(d.Tag, g)));
}

void TzebNFeDanfeDados::GetDadosTransp() {
    const std::string g = GetValueTagTratado("transp", fXmlNF, false);
    const std::string mod = GetValueTag("modFrete", g);
    // The codes are shifted by one, "0" to "1" and "1" to "2", and other codes leave the field
    // untouched. Version 2.02 and its descendants overwrite it with the code as it stands in the
    // note.
    if (mod == "0" || mod == "1") Campo("TraModFrete", mod == "0" ? "1" : "2");
    Campo("TraCNPJ", CnpjOuCpf(g));
    for (const TDe& d : {TDe{"TraNome", "xNome"}, {"TraIE", "IE"}, {"TraEnd", "xEnder"}, {"TraMun", "xMun"}})
        Campo(d.Campo, GetValueTag(d.Tag, g));
    // The state is looked up under transporta because the vehicle inside the same transp group has
    // a UF of its own.
    Campo("TraUF", GetValueTagFilho("transporta", "UF", g));
}

void TzebNFeDanfeDados::GetDadosTotalISSQN() {
    const std::string g = GetValueTagTratado("ISSQNtot", fXmlNF, false);
    for (const TDe& d : {TDe{"ValorTotServ", "vServ"}, {"BaseCalcISSQN", "vBC"},
                         {"ValorTotISSQN", "vISS"}, {"vISSRet", "vISSRet"}})
        Campo(d.Campo, VirgulaDecimal(GetValueTag(d.Tag, g)));
}

void TzebNFeDanfeDados::GetDadosRetTrib() {
    const std::string g = GetValueTagTratado("retTrib", fXmlNF, false);
    // Tag and field share one name here, so a single list serves both.
    for (const char* tag : {"vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev"})
        Campo(tag, VirgulaDecimal(GetValueTag(tag, g)));
}

void TzebNFeDanfeDados::GetDadosTroco() {
    // Change is read only for version 6.0 data; other versions print "0,00" whatever the note
    // holds.
    Campo("vTroco", fVersaoManual == vm60
                        ? VirgulaDecimal(GetValueTag("vTroco", GetValueTagTratado("pag", fXmlNF, false)))
                        : "0,00");
}

void TzebNFeDanfeDados::GetDadosVolumeTranspData() {
    const size_t s = fXmlNF.find("<transp>");
    const size_t fim = fXmlNF.find("</transp>");
    // Without a complete transp group no volume row is created, and GetDadosVolumeTransp then
    // leaves its fields alone.
    if (s == std::string::npos || fim == std::string::npos || fim < s) return;
    const std::string nNF = Campo("nNF");
    // Nine is the length of "</transp>", so e points just past the group and bounds the search for
    // volumes.
    const size_t e = fim + 9;
    size_t inicio = std::string::npos;
    // The next search starts five characters on, the length of "<vol>", so the same volume is not
    // found twice.
    for (size_t p = fXmlNF.find("<vol>", s); p != std::string::npos && p < e;
         p = fXmlNF.find("<vol>", inicio + 5)) {
        inicio = p;
        const size_t termino = fXmlNF.find("</vol>", inicio);
        // A volume that is not closed inside the transp group ends the reading; those already
        // posted stay.
        if (termino == std::string::npos || termino >= e) break;
        const std::string vol = fXmlNF.substr(inicio, termino - inicio);
        // A missing weight stays blank instead of turning into the "0,00" that VirgulaDecimal
        // would give.
        auto peso = [&](const char* tag) {
            const std::string v = GetValueTag(tag, vol);
            return v.empty() ? v : VirgulaDecimal(v);
        };
        fDataSetVolume->Append();
        fDataSetVolume->FieldByName("nNF").SetAsString(nNF);
        for (const TDe& d : {TDe{"VolQuantidade", "qVol"}, {"VolEspecie", "esp"},
                             {"VolMarca", "marca"}, {"VolNumeracao", "nVol"}})
            fDataSetVolume->FieldByName(d.Campo).SetAsString(TagTexto(d.Tag, vol));
        // Weights are stored in printed form, such as "1.234,500", while the quantity keeps the
        // note's own decimal point. The summing in GetDadosVolumeTransp depends on this
        // difference.
        fDataSetVolume->FieldByName("VolPesoLiquido").SetAsString(peso("pesoL"));
        fDataSetVolume->FieldByName("VolPesoBruto").SetAsString(peso("pesoB"));
        fDataSetVolume->Post();
    }
}

void TzebNFeDanfeDados::GetDadosVolumeTransp() {
    static const char* const kCampos[] = {"VolQuantidade", "VolEspecie", "VolMarca",
                                          "VolNumeracao", "VolPesoBruto", "VolPesoLiquido"};
    TzebDataSet& vol = *fDataSetVolume;
    // With a single volume, or with volume printing off, the fields come from the last volume row
    // without any summing.
    if (!ImprimirVolume() || vol.RecordCount() <= 1) {
        if (vol.RecordCount() == 0) return;
        vol.Last();
        for (const char* c : kCampos) Campo(c, vol.FieldByName(c).AsString());
        return;
    }
    TDecimal quantidade, bruto, liquido, v;
    // Values that cannot be read as a number are left out of the sums. The flag follows how each
    // field was stored: false for the raw quantity, true for the printed weights.
    for (vol.First(); !vol.Eof(); vol.Next()) {
        if (danfe::LerDecimal(vol.FieldByName("VolQuantidade").AsString(), false, v)) quantidade += v;
        if (danfe::LerDecimal(vol.FieldByName("VolPesoBruto").AsString(), true, v)) bruto += v;
        if (danfe::LerDecimal(vol.FieldByName("VolPesoLiquido").AsString(), true, v)) liquido += v;
    }
    // Three decimals, decimal comma, no thousands and no leading zero (",500").
    auto peso = [](const TDecimal& d) {
        // Weights of "1.234,500" and "0,250" sum to 1234.750 and print as "1234,750"; a sum of
        // 0.250 prints as ",250".
        std::string t = ReplaceAll(d.ToString(3), ".", ",");
        return StartsStr("0,", t) ? t.substr(1) : t;
    };
    // Kind, brand and numbering may differ between volumes and cannot be summed, so the row points
    // to the complementary information.
    for (const char* c : {"VolEspecie", "VolMarca", "VolNumeracao"}) Campo(c, "VER INF. COMP.");
    Campo("VolQuantidade", ReplaceAll(quantidade.ToString(), ".", ","));
    // A weight that sums to zero leaves its field unset rather than printing a zero.
    if (bruto.Sign() > 0) Campo("VolPesoBruto", peso(bruto));
    if (liquido.Sign() > 0) Campo("VolPesoLiquido", peso(liquido));
}

void TzebNFeDanfeDados::GetDadosVeicTransp() {
    std::string v = GetValueTagTratado("veicTransp", fXmlNF, false);
    // An empty wrapper means the note has no vehicle data, and the trailer's data is taken in its
    // place.
    if (v == "<veicTransp></veicTransp>") v = GetValueTagTratado("reboque", fXmlNF, false);
    Campo("VeiCodigoANTT", GetValueTag("RNTC", v));
    Campo("VeiPlaca", GetValueTag("placa", v));
    Campo("VeiUF", GetValueTag("UF", v));
    std::string placa, uf;
    // The order of the two conditions matters: PlacaDoInfCpl edits fXmlNF, so it may run only when
    // the note gives no plate of its own.
    if (Campo("VeiPlaca").empty() && PlacaDoInfCpl(fXmlNF, placa, uf)) {
        Campo("VeiPlaca", placa);
        Campo("VeiUF", uf);
    }
}

void TzebNFeDanfeDados::GetDadosCarimbos() {
    // A preview without business rules replaces whatever GetDadosIdNF put in this field.
    if (!ValidarRegrasNegocio()) Campo("FraseHomologacao", "PREVISÃO DE DANFE. SEM VALOR FISCAL");
    // The set of cancelled keys is built once per batch in PopulaDataSet and is empty when this
    // stamp is switched off.
    if (ImprimirTarjaCancelada() && fCanceladas.count(Campo("CodBarra")) > 0)
        Campo("TarjaCancelada", "CANCELADA");
    // A note whose own protocol authorises it is never stamped as denied.
    const std::string cStat = GetValueTag("cStat", fXmlNF);
    if (ImprimirTarjaDenegada() && cStat != "100" && cStat != "150")
        Campo("TarjaDenegada", "NFe SEM VALOR FISCAL\r\n" + TagTexto("xMotivo", fXmlNF));
    // Blank settings are skipped, so the field is not written at all in that case.
    if (!ConfigTextoRodapeEsq().empty()) Campo("ConfigTextoRodapeEsq", ConfigTextoRodapeEsq());
    if (!ConfigTextoRodapeDir().empty()) Campo("ConfigTextoRodapeDir", ConfigTextoRodapeDir());
    if (!EmailEmitente().empty()) Campo("EmailEmitente", EmailEmitente());
}

}  // namespace zeb
