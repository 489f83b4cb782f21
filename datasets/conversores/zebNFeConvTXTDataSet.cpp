/*
 * Replays a text of commands and field assignments, line by line, against a datasets component the
 * converter owns. SetTXT decodes and keeps the lines; either Converter overload then runs
 * PopulaDataset, which empties the batch, applies the settings and sends each non-blank line to
 * Executar or ArmazenarCampo. Commands open and save the records that the field lines write into,
 * so the order of the lines carries the nesting. Settings reach the component only at a replay, so
 * a change takes effect at the next Converter call.
 */
#include "datasets/conversores/zebNFeConvTXTDataSet.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/conversores/zebNFeConvRecDataSet_comum.h"
#include "datasets/conversores/zebNFeConverter.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// The command words and what each runs on the datasets component; the two with a group
// take the text after the line's first "=".
struct TComandoTXT {
    const char* Palavra;
    void (TzebNFeDataSets::*Acao)();
    void (TzebNFeDataSets::*AcaoParte)(const std::string&);
};

namespace {

// Each row sets exactly one of the two pointers, which Executar relies on. The words must be in
// upper case, as Comando compares them with an upper-cased text.
const TComandoTXT kComandos[] = {
    {"INCLUIR", &TzebNFeDataSets::Incluir, nullptr},
    {"INCLUIRITEM", &TzebNFeDataSets::IncluirItem, nullptr},
    {"SALVARITEM", &TzebNFeDataSets::SalvarItem, nullptr},
    {"INCLUIRCOBRANCA", &TzebNFeDataSets::IncluirCobranca, nullptr},
    {"SALVARCOBRANCA", &TzebNFeDataSets::SalvarCobranca, nullptr},
    {"SALVAR", &TzebNFeDataSets::Salvar, nullptr},
    {"CANCELAR", &TzebNFeDataSets::Cancelar, nullptr},
    {"INCLUIRPARTE", nullptr, &TzebNFeDataSets::IncluirPart},
    {"SALVARPARTE", nullptr, &TzebNFeDataSets::SalvarPart},
};

// Null means the line is not a command, which makes it a field line. " salvarparte = VOL" matches
// SALVARPARTE, and "SALVAR=x" still matches SALVAR, its "x" being ignored.
const TComandoTXT* Comando(const std::string& aLinha) {
    const size_t igual = aLinha.find('=');
    const std::string palavra = UpperCase(Trim(aLinha.substr(0, igual)));
    for (const TComandoTXT& c : kComandos)
        if (palavra == c.Palavra) return &c;
    return nullptr;
}

// The text after the line's first "=" ("" without one).
std::string AposIgual(const std::string& aLinha) {
    // Only the first "=" separates: "A=B=C" gives "B=C".
    const size_t igual = aLinha.find('=');
    return igual == std::string::npos ? std::string() : aLinha.substr(igual + 1);
}

bool Aberto(TDataSetState aEstado) { return aEstado == dsEdit || aEstado == dsInsert; }

}  // namespace

TzebNFeConvTXTDataSet::TzebNFeConvTXTDataSet() {
    // COM is initialised before the component is created. During construction initDataset resolves
    // to this class's version, even for a derived object.
    CoInitialize();
    initDataset();
}

TzebNFeConvTXTDataSet::~TzebNFeConvTXTDataSet() {
    // Released by hand because the members' own destructors would run only after CoUninitialize.
    fDataSet.reset();
    fLines.Clear();
    FUtils.reset();
    CoUninitialize();
}

void TzebNFeConvTXTDataSet::initDataset() { fDataSet = std::make_unique<TzebNFeDataSets>(); }

TzebGovUtils& TzebNFeConvTXTDataSet::Utils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

void TzebNFeConvTXTDataSet::SetTXT(const std::string& value) {
    TStringList linhas;
    // Parsed into a local list first, so a refused text leaves the earlier lines and fTXT as they
    // were.
    linhas.SetText(DecodeTextBytes(TextoOuArquivo(Utils(), value)));
    if (Trim(linhas.Text()).empty())
        throw EzebNFeDataSetException("Conteúdo a ser convertido é inválido.", fDiretorioLogErro);
    fLines.Assign(linhas);
    fTXT = value;
}

std::string TzebNFeConvTXTDataSet::Converter() {
    PopulaDataset();
    return fDataSet->LoteNFe().Text();
}

void TzebNFeConvTXTDataSet::Converter(TzebNFeDataSets*& aDS) {
    PopulaDataset();
    // The lent pointer is valid while the converter lives; the next Converter call clears and
    // refills the same component.
    aDS = fDataSet.get();
}

void TzebNFeConvTXTDataSet::PopulaDataset() {
    TzebNFeDataSets& ds = *fDataSet;
    ds.LoteNFe().Clear();
    ds.SetVersaoEsquema(fVersaoEsquema);
    ds.SetUsarDatasetExportacao(fUsarDatasetExportacao);
    ds.SetXMLDicionario(fXMLDicionario);  // a fresh document: the flag above is not kept
    ds.SetDiretorioLogErro(fDiretorioLogErro);
    try {
        // Blank lines are skipped but still counted, so the number in an error matches the line's
        // position in the text.
        for (int i = 0; i < fLines.Count(); ++i) {
            const std::string& linha = fLines[i];
            if (Trim(linha).empty()) continue;
            if (const TComandoTXT* c = Comando(linha))
                Executar(*c, linha);
            else
                ArmazenarCampo(i, linha);
        }
        // A text that ends with a note still open fails here instead of returning a batch without
        // it.
        if (Aberto(ds.State()))
            throw EzebNFeDataSetException("NFe não foi Salva.", fDiretorioLogErro);
    } catch (...) {
        // Nothing of a failed text is returned: the open note is dropped with the batch.
        try {
            if (Aberto(ds.State())) ds.Cancelar();
            ds.LoteNFe().Clear();
        } catch (...) {
            // The failure being raised is the one that counts.
        }
        throw;
    }
}

void TzebNFeConvTXTDataSet::Executar(const TComandoTXT& aComando, const std::string& aLinha) {
    if (aComando.Acao)
        (fDataSet.get()->*aComando.Acao)();
    else
        (fDataSet.get()->*aComando.AcaoParte)(AposIgual(aLinha));
}

void TzebNFeConvTXTDataSet::ArmazenarCampo(int aNumero, const std::string& aLinha) {
    const size_t igual = aLinha.find('=');
    const std::string nome = igual == std::string::npos ? std::string() : aLinha.substr(0, igual);
    const std::string valor = Trim(ReplaceAll(AposIgual(aLinha), "\t", ""));
    std::string erro;
    // Stays null when the lookup itself fails, which later decides whether the message needs the
    // field's name in front.
    TzebNFeXMLField* campo = nullptr;
    try {
        campo = &fDataSet->Campo(nome);  // its message names an unknown field
        // Measured as escaped, the form the field holds it in.
        erro = tx2::ExcessoDoValor(*campo, EscapeCaracteres(valor));
        if (erro.empty()) campo->SetAsString(valor);
    } catch (const Exception& e) {
        erro = e.Message();
    }
    if (erro.empty()) return;
    if (campo) erro = Format("Campo %s: %s", {nome, erro});
    throw EzebNFeConvTX2(tx2::FalhaDaLinha(aNumero, aLinha, erro), fDiretorioLogErro);
}

}  // namespace zeb
