/*
 * Holds a document as a list of in-memory groups and controls what enters their records. An
 * assigned value passes Validate and then SetValueOnChange, which escapes and cuts it; required
 * fields and allowed values are checked later, when the record is posted. IncluirPart settles the
 * open record of a group and appends the next one, and the insert handlers number it and copy the
 * link value from the master's current record, so a master record must exist before its details.
 * Incluir empties the groups and opens a record in those without a master. Campo finds a field by
 * name through an index rebuilt when groups or field counts change.
 */
#include "datasets/zebXMLDataSetNFe.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

std::string Dica(const TXmlFieldNFe& f) {
    return f.GetDica().empty() ? std::string() : " Dica: " + f.GetDica();
}

bool Editing(const TDataSet& ds) { return ds.State() == dsEdit || ds.State() == dsInsert; }

// Sets the flag for the life of the object, so that a nested notification is recognised
// and the flag never stays set after a failed assignment.
class TReentryGuard {
public:
    // The destructor clears the flag unconditionally, so two guards must not overlap on one flag;
    // SetValueOnChange tests the flag before it creates one.
    explicit TReentryGuard(bool& flag) : fFlag(flag) { fFlag = true; }
    ~TReentryGuard() { fFlag = false; }
    TReentryGuard(const TReentryGuard&) = delete;
    TReentryGuard& operator=(const TReentryGuard&) = delete;

private:
    bool& fFlag;
};

}  // namespace

// --- TDicNode ---------------------------------------------------------------------------

bool TDicNode::HasAttribute(const std::string& name) const {
    for (const auto& a : Attributes)
        if (a.first == name) return true;
    return false;
}

// An absent attribute and an empty one both read as "". HasAttribute tells them apart, which
// BuildGroup needs to decide whether a carried name or size is replaced.
std::string TDicNode::Attribute(const std::string& name) const {
    for (const auto& a : Attributes)
        if (a.first == name) return a.second;
    return {};
}

// --- TXmlFieldNFe -----------------------------------------------------------------------

TXmlFieldNFe::TXmlFieldNFe() : TStringField(0) {
    // Escaping and cutting hang on this event, so assigning another OnChange to the field turns
    // them off.
    OnChange = [this](TField& sender) { SetValueOnChange(sender); };
}

TXmlFieldNFe::~TXmlFieldNFe() = default;

std::string TXmlFieldNFe::GetEnumText() const { return fEnum.Text(); }

void TXmlFieldNFe::SetEnum(const std::string& value) { fEnum.SetCommaText(value); }

void TXmlFieldNFe::ValidarConteudo() {
    const std::string valor = AsString();
    // An empty enum list allows every value, and an empty value passes here because the required
    // check in AntesDeSalvar deals with it.
    if (fEnum.Count() == 0 || valor.empty() || fEnum.IndexOf(valor) >= 0) return;
    throw EzebDataSetException("Conteúdo %s é inválido para o campo %s [%s].%s",
                               {valor, FieldName(), DisplayLabel(), Dica(*this)},
                               FDiretorioLogErro);
}

std::string TXmlFieldNFe::StoredForm(const std::string& value) const {
    return FPermiteEscapar ? value : TStringField::StoredForm(value);
}

void TXmlFieldNFe::Validate(const std::string& value) {
    // While FEscapouValor is set, the text being stored is the escaped one, whose entities contain
    // ampersands of their own; checking it would refuse names already accepted.
    if (!FPermiteEscapar || FEscapouValor || FieldName() != "xNome_E04") return;
    // Looked for in the text the field holds: its first Size characters, without TABs.
    const std::string valor = ReplaceAll(Size() > 0 ? TruncateChars(value, Size()) : value, "\t", "");
    if (Pos("&", valor) > 55)
        throw EzebNFeDataSetException(
            "O campo não suporta o caracter & a partir da posição 55 da String", "");
}

void TXmlFieldNFe::SetValueOnChange(TField& /*Sender*/) {
    if (!FPermiteEscapar || FEscapouValor) return;
    const std::string original = ReplaceAll(AsString(), "\t", "");
    // Example with a mapped size of 60 and a Size of 80: 60 characters including one ampersand
    // escape to 64, still count as 60 and stay whole. 70 plain characters are cut to 60. 70
    // characters with one ampersand escape to 74, exceed 60 as text, but were lengthened by
    // escaping, so only the limit of 80 applies and all 74 stay.
    std::string valor = dsvalues::EscapeForField(FieldName(), original);
    // A text that fits the field is kept whole, whatever its escaping adds. A longer one is
    // cut at the field's size unless escaping lengthened it, and in any case at Size.
    if (dsvalues::TextLength(valor) > FTamanhoMapeadoDataSet) {
        const bool manterInteiro = Length(valor) > FTamanhoMapeadoDataSet &&
                                   (valor != original || ExisteCaracteresEscapados(valor));
        if (!manterInteiro) valor = dsvalues::CutEscaped(valor, FTamanhoMapeadoDataSet);
        if (Size() > 0) valor = dsvalues::CutEscaped(valor, Size());
    }
    // SetAsString fires OnChange again; with the flag set, the nested call returns at once instead
    // of recursing.
    TReentryGuard guard(FEscapouValor);
    SetAsString(valor);
}

// --- TXmlDataSetNFe ---------------------------------------------------------------------

TXmlDataSetNFe::TXmlDataSetNFe() : FDataSource(std::make_unique<TDataSource>()) {
    // Balanced by the CoUninitialize in the destructor. COM keeps this count per thread, so create
    // and destroy a group on the same thread.
    CoInitialize();
    FDataSource->SetDataSet(this);
}

TXmlDataSetNFe::~TXmlDataSetNFe() {
    // The data source is detached and freed while this dataset is still whole, before the base
    // class destructor runs.
    FDataSource->SetDataSet(nullptr);
    FDataSource.reset();
    CoUninitialize();
}

TXmlFieldNFe* TXmlDataSetNFe::FindXmlField(const std::string& name) const {
    return dynamic_cast<TXmlFieldNFe*>(FindField(name));
}

// --- TzebXMLDataSetNFe ------------------------------------------------------------------

TzebXMLDataSetNFe::TzebXMLDataSetNFe(void* /*aOwner*/) {}

// The header only forward-declares TzebGovUtils, and destroying the unique_ptr to it needs the
// complete type, so this destructor has to be defined where the type library header is included.
TzebXMLDataSetNFe::~TzebXMLDataSetNFe() {
    // Pending records are dropped unchecked, and the links undone before the groups go.
    try {
        for (auto& group : fListDataSets) group->Cancel();
        SetActiveMasterSource(false);
    } catch (...) {
    }
    fListDataSets.clear();
}

TzebGovUtils& TzebXMLDataSetNFe::Utils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

std::unique_ptr<TXmlFieldNFe> TzebXMLDataSetNFe::CreateXmlField(TXmlDataSetNFe& /*aGroup*/) {
    return std::make_unique<TXmlFieldNFe>();
}

// BuildGroup calls this once the field belongs to its group. An absent attribute arrives as "", so
// a field without "enum" gets an empty list and accepts any content.
void TzebXMLDataSetNFe::GetAtributosComplementares(const TDicNode& aElemento,
                                                   TXmlFieldNFe& aField) {
    aField.SetTpNode(aElemento.Attribute("tpnode"));
    aField.SetEnum(aElemento.Attribute("enum"));
    aField.SetDica(aElemento.Attribute("dica"));
    aField.SetDisplayLabel(aElemento.Attribute("display"));
}

void TzebXMLDataSetNFe::SetXMLDicionario(const std::string& value) {
    fXMLDicionario = value;
    // Links point at data sources owned by the master groups, so they are undone before the groups
    // are freed. This also clears the active flag: the new groups start unlinked until
    // SetActiveMasterSource(true) is called.
    SetActiveMasterSource(false);
    fListDataSets.clear();
    CreateListDataSets();
}

void TzebXMLDataSetNFe::SetActiveMasterSource(bool value) {
    fActiveMasterSource = value;
    for (auto& group : fListDataSets) {
        if (!value) {
            group->SetMasterSource(nullptr);
            group->SetMasterFields("");
            group->SetIndexFieldNames("");
        } else if (!group->GetXmlMasterSource().empty()) {
            // The master is looked up by name, so it may stand before or after its detail in the
            // list, but it must exist or FindDataSet throws.
            TXmlDataSetNFe& master = FindDataSet(group->GetXmlMasterSource());
            group->SetMasterSource(master.GetDataSource());
            group->SetIndexFieldNames(group->GetXMLKeyField());
            group->SetMasterFields(group->GetXMLMasterField());
        }
    }
}

void TzebXMLDataSetNFe::InstallHandlers(TXmlDataSetNFe& aGroup) {
    // The handlers capture the document, which must therefore outlive its groups. They call
    // virtual methods, so an override in a derived class takes effect without installing anything
    // again.
    aGroup.BeforePost = [this](TDataSet& ds) { AntesDeSalvar(ds); };
    aGroup.BeforeInsert = [this](TDataSet& ds) { AntesDeIncluir(ds); };
    aGroup.AfterInsert = [this](TDataSet& ds) { DepoisDeIncluir(ds); };
}

void TzebXMLDataSetNFe::AntesDeSalvar(TDataSet& DataSet) {
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        auto* field = dynamic_cast<TXmlFieldNFe*>(&DataSet.Fields(i));
        if (!field) continue;
        // A text of blanks alone counts as missing. An exception here leaves BeforePost and stops
        // the post, so the record stays open for correction.
        if (field->Required() && (field->IsNull() || Trim(field->AsString()).empty()))
            throw EzebDataSetException("O Campo [%s] referente a [%s] deve ser preenchido.%s",
                                       {field->FieldName(), field->DisplayLabel(), Dica(*field)},
                                       fDiretorioLogErro);
        field->ValidarConteudo();
    }
    // Runs for the post of any group, so posting a detail while B is still open fills B's field
    // too.
    VerificaCampoVerProc();
}

void TzebXMLDataSetNFe::VerificaCampoVerProc() {
    // Only while group B holds an open record: an assignment in browse state would fail.
    TXmlDataSetNFe* b = FindDataSetOrNull("B");
    if (!b || !Editing(*b)) return;
    TField* verProc = b->FindField("verProc_B27");
    if (verProc && verProc->AsString().empty()) verProc->SetAsString("Versao Aplicativo9");
}

void TzebXMLDataSetNFe::AntesDeIncluir(TDataSet& DataSet) {
    // The cast relies on InstallHandlers attaching this only to TXmlDataSetNFe objects;
    // DepoisDeIncluir depends on the same rule.
    auto& group = static_cast<TXmlDataSetNFe&>(DataSet);
    if (!PossuiDadosCampo(group)) group.Cancel();
}

void TzebXMLDataSetNFe::DepoisDeIncluir(TDataSet& DataSet) {
    auto& group = static_cast<TXmlDataSetNFe&>(DataSet);
    // The number is taken for each insert and not given back when the record is cancelled, so
    // handles rise but may have gaps.
    const int handle = GetHandle(group, true);
    if (TField* f = group.FindField("handle")) f->SetAsString(IntToStr(handle));
    if (group.GetXmlMasterSource().empty()) return;
    TXmlDataSetNFe* master = FindDataSetOrNull(group.GetXmlMasterSource());
    if (!master) return;
    TField* masterField = master->FindField(group.GetXMLMasterField());
    TField* keyField = group.FindField(group.GetXMLKeyField());
    // Ties the new detail to the record the master stands on at this moment; moving the master
    // first changes which record owns the detail.
    if (masterField && keyField) keyField->SetAsString(masterField->AsString());
}

int TzebXMLDataSetNFe::GetHandle(TXmlDataSetNFe& aDataSet, bool aIncrement) {
    // Counters are kept as name=value text, one per group. With "H=2", an increment stores "H=3"
    // and returns 3; without it the result is 2. A name not yet listed starts at 0. ClearDataSets
    // and SetXMLDicionario do not reset them.
    int index = fHandles.IndexOfName(aDataSet.Name());
    if (index < 0) index = fHandles.Add(aDataSet.Name() + "=0");
    int numero = StrToInt(fHandles.ValueFromIndex(index));
    if (aIncrement) {
        ++numero;
        fHandles.SetStrings(index, aDataSet.Name() + "=" + IntToStr(numero));
    }
    return numero;
}

bool TzebXMLDataSetNFe::PossuiDadosCampo(TXmlDataSetNFe& aDataSet) {
    const std::string masterField = aDataSet.GetXMLMasterField();
    for (int i = 0; i < aDataSet.FieldCount(); ++i) {
        const TField& f = aDataSet.Fields(i);
        // The handle and the field bearing the master field's name are filled by the insert
        // handler, so they do not prove that the caller entered anything. Invisible fields do not
        // count either.
        if (!f.IsNull() && !f.AsString().empty() && f.Visible() &&
            !SameText(f.FieldName(), "handle") && !SameText(f.FieldName(), masterField))
            return true;
    }
    return false;
}

TXmlDataSetNFe* TzebXMLDataSetNFe::FindDataSetOrNull(const std::string& aName) const {
    // Only the name sought is upper-cased and the comparison is exact, so group names must be
    // stored in upper case.
    const std::string name = UpperCase(aName);
    for (const auto& group : fListDataSets)
        if (group->Name() == name) return group.get();
    return nullptr;
}

TXmlDataSetNFe& TzebXMLDataSetNFe::FindDataSet(const std::string& aName) {
    if (TXmlDataSetNFe* group = FindDataSetOrNull(aName)) return *group;
    throw EzebDataSetException("Parte %s não encontrada.", {UpperCase(aName)},
                               fDiretorioLogErro);
}

bool TzebXMLDataSetNFe::IndiceValido() const {
    // Stored pointers are only compared here, not followed, because the groups they came from may
    // already be freed.
    if (fIndice.Grupos.size() != fListDataSets.size()) return false;
    for (size_t i = 0; i < fListDataSets.size(); ++i)
        if (fIndice.Grupos[i] != fListDataSets[i].get() ||
            fIndice.Campos[i] != fListDataSets[i]->FieldCount())
            return false;
    return true;
}

void TzebXMLDataSetNFe::ConstruirIndice() {
    fIndice = {};
    for (const auto& group : fListDataSets) {
        fIndice.Grupos.push_back(group.get());
        fIndice.Campos.push_back(group->FieldCount());
        const std::string prefixo = UpperCase(group->Name());
        for (int i = 0; i < group->FieldCount(); ++i) {
            const std::string nome = UpperCase(group->Fields(i).Name());
            // The key is the component name without its group prefix: "BverProc_B27" in group B
            // becomes "VERPROC_B27". emplace ignores a key already there, which keeps the first
            // field in group order.
            if (nome.size() > prefixo.size() && nome.compare(0, prefixo.size(), prefixo) == 0)
                fIndice.PorNome.emplace(nome.substr(prefixo.size()), std::pair{group.get(), i});
        }
    }
}

// The indexed field when it still is the one of that name; nullptr otherwise.
TXmlFieldNFe* TzebXMLDataSetNFe::CampoPeloIndice(const std::string& aNome) {
    if (!IndiceValido()) ConstruirIndice();
    const auto it = fIndice.PorNome.find(UpperCase(aNome));
    if (it == fIndice.PorNome.end()) return nullptr;
    auto [group, i] = it->second;
    TField& f = group->Fields(i);
    // Renaming a field leaves the pointers and counts unchanged, and so can new groups placed at
    // the old addresses. The name is therefore checked again, and a mismatch sends Campo to its
    // full scan.
    return SameText(f.Name(), group->Name() + aNome) ? dynamic_cast<TXmlFieldNFe*>(&f) : nullptr;
}

TXmlFieldNFe& TzebXMLDataSetNFe::Campo(const std::string& aNome) {
    if (TXmlFieldNFe* field = CampoPeloIndice(aNome)) return *field;
    // Covers what the index can't answer: renamed fields, and names whose first match is not a
    // document field while a later group has one.
    for (const auto& group : fListDataSets) {
        const std::string nome = group->Name() + aNome;
        for (int i = 0; i < group->FieldCount(); ++i) {
            TField& f = group->Fields(i);
            if (SameText(f.Name(), nome))
                if (auto* field = dynamic_cast<TXmlFieldNFe*>(&f)) return *field;
        }
    }
    throw EzebDataSetFieldNotFoundException("Campo %s não encontrado", {aNome}, fDiretorioLogErro);
}

void TzebXMLDataSetNFe::IncluirPart(const std::string& aPartXml) {
    TXmlDataSetNFe& group = FindDataSet(aPartXml);
    if (Editing(group)) {
        // A record holding only its number and link value is dropped, not validated.
        if (PossuiDadosCampo(group))
            group.Post();
        else
            group.Cancel();
    }
    group.Append();
}

void TzebXMLDataSetNFe::SalvarPart(const std::string& aPartXml) {
    TXmlDataSetNFe& group = FindDataSet(aPartXml);
    // Unlike IncluirPart, this posts a record that holds only its number and link value, so its
    // required fields are checked.
    if (Editing(group)) group.Post();
}

void TzebXMLDataSetNFe::ClearDataSets() {
    // Every pending record is dropped first: emptying a master would otherwise make its
    // details settle (and check) theirs.
    for (auto& group : fListDataSets) group->Cancel();
    for (auto& group : fListDataSets) {
        group->EmptyDataSet();
        group->Close();
        group->Open();
        // A record left behind would end up in the next document, so the reset stops here.
        if (group->RecordCount() > 0)
            throw EzebDataSetException("Erro ao Liberar memória para próxima NFe em (%s) ",
                                       {group->Name()}, fDiretorioLogErro);
    }
}

void TzebXMLDataSetNFe::Incluir() {
    try {
        ClearDataSets();
        // Only groups without a master get a record now. Details are added through IncluirPart
        // once their master has a record to copy the link value from.
        for (auto& group : fListDataSets)
            if (group->GetXmlMasterSource().empty()) group->Append();
    } catch (const EzebDataSetException& e) {
        throw EzebNFeDataSetException(e.Message(), "");
    }
}

}  // namespace zeb
