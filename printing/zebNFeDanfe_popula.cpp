// The filling frame of the print data: the input cleaned and checked, one main row per note
// with its details, the note-text choice and the value helpers of every filler.
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"
#include "printing/zebNFeDanfe_internal.h"

namespace zeb {

namespace danfe {

// With aImpresso the text is in printed form, so the thousands points go first and the comma then
// becomes the decimal point: "1.234,500" is read as 1234.500. Blank text gives false.
bool LerDecimal(const std::string& aTexto, bool aImpresso, TDecimal& aValor) {
    std::string t = Trim(aTexto);
    if (aImpresso) t = ReplaceAll(ReplaceAll(t, ".", ""), ",", ".");
    return !t.empty() && TDecimal::TryParse(t, aValor);
}

std::string CnpjOuCpf(const std::string& aGrupo) {
    const std::string cnpj = GetValueTag("CNPJ", aGrupo);
    return Trim(cnpj).empty() ? GetValueTag("CPF", aGrupo) : cnpj;
}

bool VersaoComHora(const std::string& aXmlNF) {
    return ContainsText(aXmlNF, "versao=\"3.10\"") || ContainsText(aXmlNF, "versao=\"4.00\"");
}

}  // namespace danfe

using nfeutils::TRegistroXPath;

void TzebNFeDanfeDados::PopulaDataSet() {
    LimparDataSets();
    // The instructions are stripped before wrapping because an XML declaration may not stand
    // inside an element; the root lets several notes form one document.
    fXml = "<root>" + SemInstrucoesXml(fXml) + "</root>";
    // A text without a note is refused as plainly as one that is not XML, rather than failing
    // later on a value it lacks.
    if (!GetGovUtils().IsValidXml(fXml) || fXml.find("<infNFe") == std::string::npos)
        throw EzebNFeExportarPreverDanfeException("XML para exportação do Danfe inválido.", "");
    TRegistroXPath lote(GetGovUtils(), fXml);
    // This guard clears fXmlUtil on a normal return and on an exception alike.
    struct TUtilDaFilling {
        std::unique_ptr<TzebNFeXmlUtils>& u;
        ~TUtilDaFilling() { u.reset(); }
    } util{fXmlUtil};
    try {
        if (ValidarRegrasNegocio()) ValidarXmlEntrada();
        const int n = GetNumNotas();
        TzebDataSet* lotes = fDataSetMed ? fDataSetMed.get() : fDataSetRastro.get();
        lotes->SetMasterSource(fDataSourceItens.get());
        fXmlUtil = std::make_unique<TzebNFeXmlUtils>();
        // Each note is read from one selection of the batch: selecting per note would read
        // the whole batch again for every note.
        const TNotasDoLote notas = n > 0 ? NotasDoLote() : TNotasDoLote{};
        fCanceladas = ImprimirTarjaCancelada() ? TzebNFeXmlUtils::ChavesCanceladas(fXml) : std::set<std::string>{};
        for (int i = 0; i < n; ++i) {
            fXmlNF = notas.Texto(i);
            // The protocol has to be set before GetDadosIdNF runs, since the version 3.0 filler
            // copies it from there into the row.
            if (notas.Dpec) {
                SetProtocoloDPEC(GetValueTag("nProt", fXmlNF));
                SetDataHoraDPEC(GetValueTag("dhRecbto", fXmlNF));
            }
            TRegistroXPath nota(GetGovUtils(), fXmlNF);
            fDataSet->Append();
            GetDadosEmitente();
            GetDadosDestinatario();
            GetDadosIdNF();
            GetDadosChaveNF();
            // This needs nNF from GetDadosIdNF and must come before GetDadosVolumeTransp, which
            // sums the volume rows created here.
            GetDadosVolumeTranspData();
            GetDadosVolumeTransp();
            // This may cut the bracketed plate out of fXmlNF, so it has to run before
            // GetDadosAdicionais for the cut to reach the note text.
            GetDadosVeicTransp();
            GetDadosAdicionais();
            TratarCDATA(fXmlNF);
            GetDadosEntrega();
            GetDadosCalcImposto();
            GetDadosTransp();
            GetDadosTotalISSQN();
            GetDadosRetTrib();
            GetDadosTroco();
            GetDadosCarimbos();
            // Items and references read the infNFe text of the same index, not fXmlNF, which the
            // steps above may have changed.
            const std::string infNFe = nfeutils::Item(notas.InfNFe, i);
            GetDadosItens(infNFe);
            fDataSet->Post();
            GetDadosReferencias(infNFe);
            GetDadosDuplicata();
            GetDadosFatura();
            if (fVersaoManual == vm60) GetDadosPagamento();
            GetDadosLocalRetirada();
            GetDadosLocalEntrega();
        }
    } catch (...) {
        // The row being filled is not posted; those posted before stay.
        for (TzebDataSet* ds : DataSets())
            if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
        throw;
    }
}

// Without business rules the notes come from InfNFe alone. With them, types 1, 3, 6 and 7, and
// type 4 when the batch contains nProt, are read from Procs instead. Both lists share one index,
// so they must keep the same order.
TzebNFeDanfeDados::TNotasDoLote TzebNFeDanfeDados::NotasDoLote() {
    TNotasDoLote r;
    r.InfNFe = TzebNFeXmlUtils::getNotasXPath(fXml, false);
    if (ValidarRegrasNegocio()) {
        const int tpEmis = GetTpEmis();
        r.Dpec = tpEmis == 4 && Pos("nProt", fXml) > 0;
        r.Aprovadas = r.Dpec || tpEmis == 1 || tpEmis == 3 || tpEmis == 6 || tpEmis == 7;
        if (r.Aprovadas) r.Procs = TzebNFeXmlUtils::getNotasXPath(fXml, true);
    }
    return r;
}

std::string TzebNFeDanfeDados::TNotasDoLote::Texto(int aIndex) const {
    return nfeutils::Item(Aprovadas ? Procs : InfNFe, aIndex);
}

std::string TzebNFeDanfeDados::GetValueTagTratado(const std::string& aTag, const std::string& aXml,
                                                  bool aReplaceDelimiter) {
    // The value is wrapped in its own tag again, so a missing group gives "<tag></tag>" and not an
    // empty string; GetDadosVeicTransp relies on that.
    std::string grupo = "<" + aTag + ">" + GetValueTag(aTag, aXml) + "</" + aTag + ">";
    if (aReplaceDelimiter && !LineDelimiter().empty())
        grupo = ReplaceAll(grupo, LineDelimiter(), "&#xD;");
    return GetGovUtils().Unescape(grupo);
}

std::string TzebNFeDanfeDados::TagTexto(const std::string& aTag, const std::string& aXml) {
    return GetGovUtils().Unescape(GetValueTag(aTag, aXml));
}

// An empty value becomes "0,00", and one without a decimal part is returned ungrouped, so "1500"
// stays "1500".
std::string TzebNFeDanfeDados::VirgulaDecimal(const std::string& aValor) {
    if (aValor.empty()) return "0,00";
    const std::string v = ReplaceAll(aValor, ".", ",");
    const size_t virgula = v.find(',');
    if (virgula == std::string::npos) return v;
    // The sign stays ahead of the grouped digits.
    const size_t inicio = v[0] == '-' ? 1 : 0;
    const std::vector<std::string> digitos = Utf8Chars(v.substr(inicio, virgula - inicio));
    std::string inteiro;
    for (size_t k = 0; k < digitos.size(); ++k) {
        // A point goes in wherever a multiple of three digits remains: in "1234567.89" that is at
        // k = 1 and k = 4, giving "1.234.567,89".
        if (k > 0 && (digitos.size() - k) % 3 == 0) inteiro += '.';
        inteiro += digitos[k];
    }
    return v.substr(0, inicio) + inteiro + v.substr(virgula);
}

// Only the markers go; the text between them stays in place.
void TzebNFeDanfeDados::TratarCDATA(std::string& aTexto) {
    aTexto = StringReplace(aTexto, "<![CDATA[", "", rfReplaceAll | rfIgnoreCase);
    aTexto = StringReplace(aTexto, "]]>", "", rfReplaceAll | rfIgnoreCase);
}

// Both forms of Campo work on the current row of fDataSet, so a filler can read back what an
// earlier one wrote.
void TzebNFeDanfeDados::Campo(const char* aCampo, const std::string& aValor) {
    fDataSet->FieldByName(aCampo).SetAsString(aValor);
}

std::string TzebNFeDanfeDados::Campo(const char* aCampo) const {
    return fDataSet->FieldByName(aCampo).AsString();
}

}  // namespace zeb
