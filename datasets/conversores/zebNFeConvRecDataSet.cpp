/*
 * Turns "|"-separated record text into notes, items and parts of a document, driven by a table of
 * record ids. A parser splits each line and passes its id and values to a handler, which first
 * runs the id's table action, opening or saving records, and then stores the values by their
 * position in the line through the document's dictionary. A value that cannot be stored is listed
 * and reading goes on; its note is cancelled when it is closed, and the conversion raises once at
 * the end. The tx2 functions also serve the fixed-position reader.
 */
#include "datasets/conversores/zebNFeConvRecDataSet.h"

#include "datasets/conversores/zebNFeConvRecDataSet_comum.h"

#include <cctype>
#include <iterator>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The scans for fields and ids below write the same character as a literal '|', so they must
// change together with this constant.
const char kSeparador[] = "|";

// What a record id does before its values are stored.
enum TAcao {
    // The id opens and saves nothing; its values still go to the records already open, just as
    // those of an id absent from the table do.
    acNenhuma,
    acNota,           // saves the open note, opens the next
    acReabrirParte,   // saves the group's open record, opens another
    acSalvarParte,    // saves the group's open record
    acIncluirParte,   // opens a record of the group
    acItem,           // saves the open item, opens the next
    acSalvarExporta,  // saves the open export records of the item
    acSalvarItem,
};

struct TRegistro {
    const char* Id;
    TAcao Acao;
    const char* Grupo;
};

// Acao says what happens before the values are stored and Grupo names the part it acts on. For
// example, "B13" saves an open NREF record and opens another, while "C" only saves the one left
// open.
const TRegistro kRegistros[] = {
    {"A", acNota, ""},
    {"B13", acReabrirParte, "NREF"},    {"B14", acReabrirParte, "NREF"},
    {"B20a", acReabrirParte, "NREF"},   {"B20b", acReabrirParte, "NREF"},
    {"B20i", acReabrirParte, "NREF"},   {"B20j", acReabrirParte, "NREF"},
    {"BA02", acReabrirParte, "NREF"},   {"BA03", acReabrirParte, "NREF"},
    {"BA10", acReabrirParte, "NREF"},   {"BA20", acReabrirParte, "NREF"},
    {"C", acSalvarParte, "NREF"},
    {"GA02", acIncluirParte, "AUTXML"}, {"GA03", acIncluirParte, "AUTXML"},
    {"H", acItem, ""},
    {"I05a", acIncluirParte, "NVE"},    {"I18", acIncluirParte, "DI"},
    {"I25", acIncluirParte, "ADI"},     {"I50", acReabrirParte, "DETEXPORT"},
    {"I52", acReabrirParte, "EXPORTIND"},
    {"I80", acIncluirParte, "I80"},     {"K", acIncluirParte, "K"},
    {"L", acIncluirParte, "L"},         {"L01", acIncluirParte, "L1"},
    {"LA18", acIncluirParte, "LA18"},   {"M", acSalvarExporta, ""},
    {"W", acSalvarItem, ""},
    {"X22", acIncluirParte, "REBOQUE"}, {"X26", acIncluirParte, "VOL"},
    {"X33", acIncluirParte, "LACRE"},   {"Y07", acIncluirParte, "DUP"},
    {"YA", acIncluirParte, "YA"},       {"Z04", acIncluirParte, "OBSCONT"},
    {"Z07", acIncluirParte, "OBSFISCO"}, {"Z10", acIncluirParte, "PROCREF"},
    {"ZC01", acIncluirParte, "CANA"},   {"ZC04", acIncluirParte, "FORDIA"},
    {"ZC10", acIncluirParte, "DEDUC"},
    {"NOTAFISCAL", acNenhuma, ""}, {"I", acNenhuma, ""},  {"J", acNenhuma, ""},
    {"N", acNenhuma, ""},          {"O", acNenhuma, ""},  {"P", acNenhuma, ""},
    {"Q", acNenhuma, ""},          {"R", acNenhuma, ""},  {"S", acNenhuma, ""},
    {"T", acNenhuma, ""},          {"U", acNenhuma, ""},  {"V", acNenhuma, ""},
    {"X", acNenhuma, ""},          {"Y", acNenhuma, ""},  {"Z", acNenhuma, ""},
    {"ZA", acNenhuma, ""},         {"ZB", acNenhuma, ""},
};
// A row dropped or added by accident stops the build; change the number together with the table.
static_assert(std::size(kRegistros) == 55, "the 55 record ids");

// Ignores case, so "b20A" finds "B20a". The pointer is into the static table and stays valid;
// nullptr means the id has no action.
const TRegistro* Registro(const std::string& aId) {
    for (const TRegistro& r : kRegistros)
        if (SameText(r.Id, aId)) return &r;
    return nullptr;
}

bool Aberto(const TDataSet& aGrupo) {
    return aGrupo.State() == dsInsert || aGrupo.State() == dsEdit;
}

// A record id is letters and digits.
bool IdValido(const std::string& aId) {
    if (aId.empty()) return false;
    // The bytes are read as unsigned because std::isalnum is undefined for negative values, which
    // accented text gives where char is signed.
    for (unsigned char c : aId)
        if (!std::isalnum(c)) return false;
    return true;
}

// Clears the object's document when the conversion ends, also on failure.
class TDocumentoDaConversao {
public:
    // Holds a reference to the pointer member itself, so the destructor can reset it and no
    // pointer to the caller's document outlives the conversion.
    TDocumentoDaConversao(TzebNFeDataSets*& aCampo, TzebNFeDataSets& aDS) : fCampo(aCampo) {
        fCampo = &aDS;
    }
    ~TDocumentoDaConversao() { fCampo = nullptr; }
    // A copy would clear the pointer at its own end, while the conversion was still using it.
    TDocumentoDaConversao(const TDocumentoDaConversao&) = delete;
    TDocumentoDaConversao& operator=(const TDocumentoDaConversao&) = delete;

private:
    TzebNFeDataSets*& fCampo;
};

}  // namespace

// --- shared by the readers ---------------------------------------------------------------

namespace tx2 {

void AcaoDeParte(TzebNFeDataSets& aDS, const std::string& aId) {
    const TRegistro* r = Registro(aId);
    if (!r) return;
    switch (r->Acao) {
    case acReabrirParte:
        // The first record of a group finds nothing in insert state, so nothing is saved; from the
        // second on, the previous one is saved before the next opens.
        if (aDS.FindDataSet(r->Grupo).State() == dsInsert) aDS.SalvarPart(r->Grupo);
        aDS.IncluirPart(r->Grupo);
        break;
    case acSalvarParte:
        if (aDS.FindDataSet(r->Grupo).State() == dsInsert) aDS.SalvarPart(r->Grupo);
        break;
    case acIncluirParte:
        aDS.IncluirPart(r->Grupo);
        break;
    // Note, item and export actions need the calling reader's own steps, so they are ignored here.
    default:
        break;
    }
}

std::string ExcessoDoValor(TzebNFeXMLField& aField, const std::string& aValor) {
    // A file's value longer than its field is an error of the file, not cut silently.
    const int tamanho = aField.TamanhoMapeadoDataSet();
    const int comprimento = dsvalues::TextLength(aValor);
    // A size of zero or less sets no limit. With a size of 60, a value of length 60 passes and one
    // of 61 gives the message.
    if (tamanho <= 0 || comprimento <= tamanho) return {};
    return Format("o valor tem %s caracteres e o campo admite %s",
                  {IntToStr(comprimento), IntToStr(tamanho)});
}

std::string Contexto(const std::string& aRegistro, int aPosicao, const std::string& aCampo,
                     const std::string& aCausa) {
    // A position with no known field leaves the parentheses out: "Registro B13, posição 2: ..."
    // instead of "Registro B13, posição 2 (refNFe_B13): ...".
    return Format("Registro %s, posição %s%s: %s",
                  {aRegistro, IntToStr(aPosicao), aCampo.empty() ? std::string() : " (" + aCampo + ")",
                   aCausa});
}

std::string FalhaDaLinha(int aLinha, const std::string& aTexto, const std::string& aCausa) {
    return Format("Não foi possível converter a Linha: [%s] %s", {IntToStr(aLinha), aTexto}) + "\r" +
           Format("Erro: %s", {aCausa});
}

}  // namespace tx2

namespace {

std::string Contexto(const TRecElements& aElemento, const std::string& aCampo,
                     const std::string& aCausa) {
    return tx2::Contexto(aElemento.Group, aElemento.Index, aCampo, aCausa);
}

}  // namespace

// --- TzebRecParser ----------------------------------------------------------------------

void TzebRecParser::SetRec(const std::string& value) {
    TzebGovUtils utils;
    // A path that names no file is kept as the text itself; HandleGroupSelected later reports it
    // as a record without a valid id.
    FRec = FileExists(FixPathDelimiters(value)) ? utils.LoadFromFile(value) : value;
}

void TzebRecParser::Execute() {
    TStringList linhas;
    linhas.SetText(FRec);
    struct TFim {
        int& Linha;
        // Runs on exceptions too. A line of -1 tells HandleGroupSelected that it was called
        // outside a parse and has no line text to examine.
        ~TFim() { Linha = -1; }
    } fim{fLinha};
    for (int i = 0; i < linhas.Count(); ++i) {
        const std::string linha = Trim(linhas[i]);
        // Skipped lines still advance i, so reported numbers match the lines of the source text.
        if (linha.empty()) continue;
        // Number and text are set before the callback because Falha reads both back for its
        // message.
        fLinha = i;
        fTextoLinha = linha;
        SelectGroup(linha);
    }
}

void TzebRecParser::SelectGroup(const std::string& aLinha) {
    // The supplied separator closes the last field, so "B13|x" and "B13|x|" split alike, and it
    // gives campos the first entry that front() needs.
    FHeadGroup = EscapeCaracteres(EndsStr(kSeparador, aLinha) ? aLinha : aLinha + kSeparador);
    // The fields between the separators; the one after the final "|" is always empty.
    std::vector<std::string> campos;
    for (size_t de = 0, ate; (ate = FHeadGroup.find('|', de)) != std::string::npos; de = ate + 1)
        campos.push_back(FHeadGroup.substr(de, ate - de));
    const std::string id = UpperCase(Trim(campos.front()));
    std::vector<TRecElements> elementos;
    // Index 1 of campos is position 2 of the record: "A|2.00|NFe1" gives position 2 "2.00" and
    // position 3 "NFe1".
    for (size_t i = 1; i < campos.size(); ++i)
        elementos.push_back({id, static_cast<int>(i) + 1, Trim(campos[i])});
    // "K" and "K|" have no element and go out with an empty group, so no table action runs; "K||"
    // has one empty value and does run it.
    if (OnGroupSelected) OnGroupSelected(elementos.empty() ? std::string() : id, elementos);
}

// --- TzebNFeRecToDs ---------------------------------------------------------------------

TzebNFeRecToDs::TzebNFeRecToDs(void* /*AOwner*/)
    : FRecParser(std::make_unique<TzebRecParser>()),
      FErrorList(std::make_unique<TStringList>()),
      FIgnoreTags(std::make_unique<TStringList>()) {
    FRecParser->OnGroupSelected = [this](const std::string& g, const std::vector<TRecElements>& e) {
        HandleGroupSelected(g, e);
    };
    // This id has a space and would fail IdValido, so the ignore list has to be consulted before
    // that check.
    FIgnoreTags->Add("NOTA FISCAL");
    FIgnoreTags->Add("NOTAFISCAL");
}

TzebNFeRecToDs::~TzebNFeRecToDs() = default;

void TzebNFeRecToDs::Converter(TzebNFeDataSets& aDS) {
    TDocumentoDaConversao documento(FDataset, aDS);
    FErrorList->Clear();
    fNotaComFalha = false;
    fPrimeiraFalha.clear();
    FRecParser->SetRec(fTXT);
    FRecParser->Execute();
    // No record "A" follows the last note to close it, so it is closed here, without the events
    // that belong to a record "A".
    FecharNota(false);
    if (FErrorList->Count() == 0) return;
    std::string mensagem = fPrimeiraFalha;
    // The first failure is already in the message, so three listed errors give "Outras falhas: 2".
    if (FErrorList->Count() > 1)
        mensagem += Format("\rOutras falhas: %s", {IntToStr(FErrorList->Count() - 1)});
    // Raised after the whole text is read, so the good notes are already in the caller's document.
    throw EzebNFeConvTX2(mensagem, fDiretorioLogErro);
}

std::string TzebNFeRecToDs::ConverterXML() {
    auto ds = std::make_unique<TzebNFeDataSets>();
    // The settings go in before Converter because it resolves positions through the dictionary. If
    // Converter raises, this document is freed with its good notes; a caller who wants those
    // passes its own document to Converter.
    ds->SetVersaoEsquema(fVersaoEsquema);
    ds->SetUsarDatasetExportacao(fUsarDatasetExportacao);
    ds->SetXMLDicionario(fXMLDicionario);
    ds->SetDiretorioLogErro(fDiretorioLogErro);
    Converter(*ds);
    return ds->LoteNFe().Text();
}

bool TzebNFeRecToDs::MustIgnoreTag(const std::string& aGroup) {
    // Callers can edit IgnoreList at any time, so its entries are brought to upper case at each
    // test.
    FIgnoreTags->SetText(UpperCase(FIgnoreTags->Text()));
    return FIgnoreTags->IndexOf(UpperCase(aGroup)) < 0;
}

void TzebNFeRecToDs::HandleGroupSelected(const std::string& aGroup,
                                         const std::vector<TRecElements>& aElements) {
    // The method is public and FDataset is set only while Converter runs.
    if (!FDataset) throw Exception("Não foi definido um dataset para executar a conversão.");
    if (!MustIgnoreTag(aGroup)) return;
    if (!aElements.empty() && !IdValido(aGroup)) {
        Falha("EzebNFeConvTX2",
              Format("Registro [%s] sem identificador de letras e dígitos", {aGroup}));
        return;
    }
    // A line of text with no value whose start is no id either (a file name that names no
    // file, read as the text) is no record: such a text is not taken for an empty batch.
    if (aElements.empty() && FRecParser->Linha() >= 0) {
        const std::string& linha = FRecParser->TextoLinha();
        // The parser gave an empty group, so the id is taken from the raw line. A missing file
        // such as "C:\lote.txt" fails on the colon, while a lone "K|" passes.
        const std::string id = Trim(linha.substr(0, linha.find('|')));
        if (!IdValido(id) && MustIgnoreTag(id)) {
            Falha("EzebNFeConvTX2", Format("Registro [%s] sem identificador de letras e dígitos", {id}));
            return;
        }
    }
    // An item or a part opened before any note would belong to none, and its values would
    // be dropped without a word when the text ends.
    if (const TRegistro* r = Registro(aGroup);
        r && r->Acao != acNota && r->Acao != acNenhuma && FDataset->State() != dsInsert) {
        Falha("EzebNFeConvTX2", Format("Registro %s antes do registro A que abre a nota", {UpperCase(aGroup)}));
        return;
    }
    // The action runs first so that the values go to the record it opens and not to the previous
    // one.
    ExecutaMetodosDataset(aGroup);
    for (const TRecElements& elemento : aElements) Armazenar(elemento);
}

void TzebNFeRecToDs::ExecutaMetodosDataset(const std::string& aGroup) {
    const TRegistro* r = Registro(aGroup);
    if (!r) return;
    TzebNFeDataSets& ds = *FDataset;
    const auto salvarAberta = [&](const char* aGrupo) {
        if (ds.FindDataSet(aGrupo).State() == dsInsert) ds.SalvarPart(aGrupo);
    };
    switch (r->Acao) {
    case acNota:
        // Must come before Incluir: it saves or cancels the previous note and clears the failure
        // mark, so that the new note starts without it.
        FecharNota(true);
        Disparar(BeforeIncluir);
        ds.Incluir();
        Disparar(AfterIncluir);
        break;
    case acItem:
        // Host paths have "\" turned into "/".
        if (Pos("/vm50a/", FixPathDelimiters(ds.XMLDicionario())) > 0) salvarAberta("AUTXML");
        // The first item of a note has no earlier one to save.
        if (ds.FindDataSet("H").State() == dsInsert) ds.SalvarItem();
        ds.IncluirItem();
        break;
    case acSalvarExporta:
        salvarAberta("EXPORTIND");
        salvarAberta("DETEXPORT");
        break;
    case acSalvarItem:
        // No further "H" follows the last item, so the totals record saves it.
        ds.SalvarItem();
        break;
    default:
        tx2::AcaoDeParte(ds, aGroup);
        break;
    }
}

void TzebNFeRecToDs::Armazenar(const TRecElements& aElemento) {
    std::string campo;
    try {
        TzebNFeXMLField* encontrado = nullptr;
        try {
            encontrado = &FDataset->Campo(aElemento.Group, aElemento.Index);
        } catch (const EzebDataSetFieldNotFoundException&) {
            // Positions are never renumbered, so a layout leaves some of a record unused:
            // an empty value there has nothing to store.
            if (aElemento.Value.empty()) return;
            throw;
        }
        TzebNFeXMLField& field = *encontrado;
        campo = field.FieldName();
        auto& grupo = static_cast<TXmlDataSetNFe&>(*field.DataSet());
        // The group needs an open record and, for a detail, its master a record of the
        // note that holds data (every header group gets an empty one when a note opens).
        bool aberto = Aberto(grupo);
        if (aberto && !grupo.GetXmlMasterSource().empty()) {
            TXmlDataSetNFe& mestre = FDataset->FindDataSet(grupo.GetXmlMasterSource());
            // An open master must already hold data, since it may be one of the empty records made
            // with the note; a closed one only needs a saved record.
            aberto = Aberto(mestre) ? FDataset->ActiveDSVersao()->PossuiDadosCampo(mestre)
                                    : mestre.RecordCount() > 0;
        }
        if (!aberto) {
            Falha("EzebNFeConvTX2", Contexto(aElemento, campo,
                                             Format("o grupo %s não tem registro aberto",
                                                    {grupo.Name()})));
            return;
        }
        if (const std::string excesso = tx2::ExcessoDoValor(field, aElemento.Value); !excesso.empty()) {
            Falha("EzebNFeConvTX2", Contexto(aElemento, campo, excesso));
            return;
        }
        field.SetAsString(aElemento.Value);
    } catch (const Exception& e) {
        // Only this value is given up. The remaining values of the record are still tried, so one
        // run lists every failure.
        Falha(e.ClassName(), Contexto(aElemento, campo, e.Message()));
    }
}

void TzebNFeRecToDs::Falha(const std::string& aClasse, const std::string& aMensagem) {
    FErrorList->Add(Format("EXCEPTION, %s, %s", {aClasse, aMensagem}));
    fNotaComFalha = true;
    // Only the first failure keeps its line number and text; later ones are just in the list.
    if (!fPrimeiraFalha.empty()) return;
    fPrimeiraFalha = tx2::FalhaDaLinha(FRecParser->Linha(), FRecParser->TextoLinha(), aMensagem);
}

void TzebNFeRecToDs::FecharNota(bool aComEventos) {
    const bool comFalha = fNotaComFalha;
    // Cleared even when no note is open, so a failure before the first record "A" does not cancel
    // the note that follows.
    fNotaComFalha = false;
    if (FDataset->State() != dsInsert) return;
    if (comFalha) {
        // Nothing of a note with a bad value reaches the batch.
        FDataset->Cancelar();
        return;
    }
    if (aComEventos) Disparar(BeforeSalvar);
    FDataset->Salvar();
    if (aComEventos) Disparar(AfterSalvar);
}

void TzebNFeRecToDs::Disparar(const TNotifyEvent& aEvento) {
    // Calling an empty std::function throws, so an event nobody set is skipped.
    if (aEvento) aEvento(*this);
}

}  // namespace zeb
