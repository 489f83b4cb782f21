/*
 * Carries a note from data entry to its infNFe text. Building the groups from the dictionary also
 * fills two lists of raw pointers, one for header groups and one for item groups, and the entry
 * methods walk these lists to append and post records. The note and its current item have separate
 * states, fState and fStateItem. Salvar closes both, renders the parts in layout order, starting
 * with the access key, and adds the text to the batch.
 */
#include "datasets/zebNFeCustomDataSet.h"

#include <algorithm>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebNFeEscrita.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

bool Editing(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// Dataset errors of the note's groups reach the caller as EzebNFeDataSetException.
template <class F>
void ComoErroDoDocumento(F&& passo) {
    // Only EzebDataSetException is translated, with its message kept; exceptions of unrelated
    // types pass through unchanged.
    try {
        passo();
    } catch (const EzebDataSetException& e) {
        throw EzebNFeDataSetException(e.Message(), "");
    }
}

}  // namespace

TzebNFeCustomDataSet::TzebNFeCustomDataSet(void* aOwner)
    : TzebXMLDataSetNFe(aOwner), fLoteNFe(std::make_unique<TStringList>()) {
    CoInitialize();
    SetActiveMasterSource(true);
}

TzebNFeCustomDataSet::~TzebNFeCustomDataSet() { CoUninitialize(); }

void TzebNFeCustomDataSet::SetLoteNFe(std::unique_ptr<TStringList> value) {
    // The replaced list is freed; the document owns the new one.
    fLoteNFe = value ? std::move(value) : std::make_unique<TStringList>();
}

std::unique_ptr<TXmlFieldNFe> TzebNFeCustomDataSet::CreateXmlField(TXmlDataSetNFe& /*aGroup*/) {
    // Fields created here are TzebNFeXMLField, the type that the casts in
    // GetAtributosComplementares and CampoPorRec look for; a field of another type would have no
    // Rec and be skipped.
    return std::make_unique<TzebNFeXMLField>();
}

void TzebNFeCustomDataSet::GetAtributosComplementares(const TDicNode& aElemento,
                                                      TXmlFieldNFe& aField) {
    TzebXMLDataSetNFe::GetAtributosComplementares(aElemento, aField);
    if (aElemento.HasAttribute("rec"))
        if (auto* field = dynamic_cast<TzebNFeXMLField*>(&aField)) field->SetRec(aElemento.Attribute("rec"));
}

std::string TzebNFeCustomDataSet::ConvertFieldParaXML(TXmlFieldNFe& aField) {
    // An omitted field gives an empty text instead of an empty element, so it leaves no trace in
    // the part being written.
    if (CampoOmitido(aField)) return {};
    return RenderField(aField, aField.AsString());
}

void TzebNFeCustomDataSet::CreateListDataSets() {
    // The lists and the index hold raw pointers into the groups, so they are emptied before the
    // base class rebuilds those groups and refilled from the new ones. The two Add methods are
    // virtual, so a descendant can change which groups take part in the entry workflow.
    fPartsNFe.clear();
    fPartsNFeItem.clear();
    fCamposPorRec.clear();
    fCamposPorRecProntos = false;
    TzebXMLDataSetNFe::CreateListDataSets();
    MapeaDataSetsParaPropriedades();
    AddDataSetsListaNFE();
    AddDataSetsListaItemNFe();
}

void TzebNFeCustomDataSet::SetListDataSets(TListDataSets value) {
    // The index points to fields of the groups about to be replaced; it is dropped first and
    // rebuilt by the next CampoPorRec.
    fCamposPorRec.clear();
    fCamposPorRecProntos = false;
    TzebXMLDataSetNFe::SetListDataSets(std::move(value));
}

TzebNFeXMLField* TzebNFeCustomDataSet::CampoPorRec(const std::string& aChave) {
    if (!fCamposPorRecProntos) {
        for (const auto& group : ListDataSets())
            for (int i = 0; i < group->FieldCount(); ++i) {
                auto* field = dynamic_cast<TzebNFeXMLField*>(&group->Fields(i));
                if (!field) continue;
                const std::string& rec = field->Rec();
                // Splits the list at its commas. For "E=5,E02=3" (9 characters) the first pass
                // takes "E=5" and moves to 4, the second finds no comma, takes "E02=3" up to 9 and
                // moves to 10, which ends the loop.
                for (size_t de = 0; !rec.empty() && de <= rec.size();) {
                    const size_t ate = std::min(rec.find(',', de), rec.size());
                    fCamposPorRec.emplace(UpperCase(rec.substr(de, ate - de)), field);  // first wins
                    de = ate + 1;
                }
            }
        // A separate flag, rather than a test for an empty map, keeps a dictionary without any Rec
        // from being scanned again at each lookup.
        fCamposPorRecProntos = true;
    }
    const auto it = fCamposPorRec.find(UpperCase(aChave));
    return it == fCamposPorRec.end() ? nullptr : it->second;
}

void TzebNFeCustomDataSet::MapeaDataSetsParaPropriedades() {
    TXmlDataSetNFe** grupos[] = {&fA, &fB, &fC, &fD, &fE, &fF, &fG, &fH, &fI, &fJ, &fK, &fL, &fM,
                                 &fN, &fO, &fP, &fQ, &fR, &fS, &fT, &fU, &fV};
    char letra = 'A';
    // The letter advances once per pointer, so the array must stay in strict order from A to V; a
    // pointer inserted or left out would shift every later group to the wrong member.
    for (TXmlDataSetNFe** g : grupos) *g = &FindDataSet(std::string(1, letra++));
    fX = &FindDataSet("X");
    fW = &FindDataSet("W");
    fY = &FindDataSet("Y");
    fZ = &FindDataSet("Z");
}

void TzebNFeCustomDataSet::AdicionarGrupos(std::vector<TXmlDataSetNFe*>& aLista,
                                           const std::vector<std::string>& aNomes) {
    for (const std::string& nome : aNomes) aLista.push_back(&FindDataSet(nome));
}

void TzebNFeCustomDataSet::AddDataSetsListaNFE() {
    // The order here is the order of appending and posting. A group not listed, such as DUP, gets
    // no record from Incluir and is filled through its own calls, here IncluirCobranca and
    // SalvarCobranca.
    AdicionarGrupos(fPartsNFe, {"A", "B", "C", "D", "E", "F", "G", "X", "W", "Y", "Z", "REBOQUE",
                                "VOL", "LACRE", "PROCREF", "OBSCONT", "MANAGER"});
}

void TzebNFeCustomDataSet::AddDataSetsListaItemNFe() {
    AdicionarGrupos(fPartsNFeItem, {"H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
                                    "T", "U", "V", "DI", "ADI", "L1"});
}

void TzebNFeCustomDataSet::CheckParams() {
    if (GetXMLDicionario().empty())
        throw EzebNfeDataSetConfigException("Arquivo Estrutura do XML não configurado.",
                                            DiretorioLogErro());
}

void TzebNFeCustomDataSet::Incluir() {
    try {
        // Clearing comes first, so a note that was being entered and not saved is discarded.
        ClearDataSets();
        fState = dsInsert;
        for (TXmlDataSetNFe* group : fPartsNFe) group->Append();
    } catch (const EzebNFeDataSetException&) {
        fState = dsBrowse;
        throw;
    }
}

void TzebNFeCustomDataSet::IncluirItem() {
    // An item still open is posted first, so callers may add items one after another without
    // calling SalvarItem between them.
    if (fStateItem == dsEdit || fStateItem == dsInsert) SalvarItem();
    ComoErroDoDocumento([&] {
        for (TXmlDataSetNFe* group : fPartsNFeItem) group->Append();
        fStateItem = dsInsert;
    });
}

void TzebNFeCustomDataSet::SalvarItem() {
    CheckParams();
    // Groups without an open record are skipped, which lets Salvar call this even when the note
    // has no item in progress.
    for (TXmlDataSetNFe* group : fPartsNFeItem)
        if (Editing(*group)) group->Post();
    fStateItem = dsBrowse;
}

void TzebNFeCustomDataSet::Salvar() {
    CheckParams();
    ComoErroDoDocumento([&] {
        SalvarItem();
        for (TXmlDataSetNFe* group : fPartsNFe) {
            if (!Editing(*group)) continue;
            group->Post();
            // Posting leaves a group on the record just stored; the writers start from the first
            // one.
            group->First();
        }
        const std::string xml = ConverterAuto();
        // Reached only when posting and rendering have succeeded, so a failure adds no entry to
        // the batch and leaves fState as it was.
        fLoteNFe->Add(xml);
        fState = dsBrowse;
    });
}

void TzebNFeCustomDataSet::Cancelar() {
    ClearDataSets();
    fState = dsBrowse;
    fStateItem = dsBrowse;
}

std::string TzebNFeCustomDataSet::ConverterAuto() {
    SetActiveMasterSource(true);
    // A braced list runs the writers in document order (the key step of ConvPartA first).
    return escrita::Juntar({ConvPartA(), ConvPartB(), ConvPartC(), ConvPartD(), ConvPartE(),
                            ConvPartF(), ConvPartG(), ConvPartItens(), ConvPartW(), ConvPartX(),
                            ConvPartY(), ConvPartZ(), "</infNFe>"});
}

void TzebNFeCustomDataSet::CalcularChaveAcesso() {
    TXmlDataSetNFe& a = FindDataSet("A");
    TXmlDataSetNFe& b = FindDataSet("B");
    b.First();
    // Salvar has already posted A, so it is reopened here; GravarChave writes to A without
    // checking its state.
    if (!Editing(a)) a.Edit();
    // CNPJ_D02 is used only when both it and CPF_C02a are filled. In every other case, even with
    // CNPJ_D02 filled and CPF_C02a empty, CNPJ_C02 goes into the key.
    const std::string cnpj = !Valor("CNPJ_D02").empty() && !Valor("CPF_C02a").empty()
                                 ? Valor("CNPJ_D02")
                                 : Valor("CNPJ_C02");
    const std::string chave = CalculaChave(Valor("dEmi_B09"), Valor("cUF_B02"), cnpj,
                                           Valor("mod_B06"), Valor("serie_B07"),
                                           Valor("nNF_B08"), Valor("cNF_B03"));
    GravarChave(chave, 9);
}

// Group A must already be in edit or insert state, while B is opened here if needed. With width 9,
// a cNF_B03 of "123" becomes "000000123".
void TzebNFeCustomDataSet::GravarChave(const std::string& aChave, int aLarguraCNF) {
    TXmlDataSetNFe& a = FindDataSet("A");
    TXmlDataSetNFe& b = FindDataSet("B");
    a.FieldByName("Id_A03").SetAsString("NFe" + aChave);
    a.Post();
    if (!Editing(b)) b.Edit();
    TField& cNF = b.FieldByName("cNF_B03");
    cNF.SetAsString(Utils().Czro(cNF.AsString(), aLarguraCNF));
    // The check digit is the last character of the key, so an Id_A03 ending in 7 stores "7".
    b.FieldByName("cDV_B23").SetAsString(RightStr(a.FieldByName("Id_A03").AsString(), 1));
    b.Post();
}

std::string TzebNFeCustomDataSet::ConvPartA() {
    // Must run before the text is built, since it fills the Id_A03 rendered below. The start tag
    // is left open on purpose: ConverterAuto closes the element after the last part.
    CalcularChaveAcesso();
    TXmlDataSetNFe& a = FindDataSet("A");
    return "<infNFe " + ConvertFieldParaXML(a, "Id_A03") + " " +
           ConvertFieldParaXML(a, "versao_A02") + ">";
}

}  // namespace zeb
