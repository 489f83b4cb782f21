/*
 * Implements the typed model's root objects: the component publishes its settings to process-wide
 * variables, and each note added reads them to set up its own document. A new note makes that
 * document current before building its TNFe, because the typed setters write through the current
 * document rather than through a link to their note. Settings therefore have to be in place before
 * a note is added, and a note filled before the next one is created. Generating XML saves each
 * note's document and joins the texts in collection order.
 */
#include "typed/zebNFeDataSetsTipado.h"

#include "core/zebNFeException.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebFileUtils.h"

namespace zeb {

namespace tipado {

// Shared refusal for null group objects; callers run it before storing, so the getters can
// dereference without a check.
void ErroGrupoNulo(const char* aPropriedade) {
    throw EzebNFeCheckParams("O grupo %s não pode receber um objeto vazio.", {aPropriedade},
                             vDiretorioLogErro);
}

// Each table's Campos receives the same vector, and nothing removes duplicates or sorts the
// result. A type with a new property table must be added to this list by hand, or its fields go
// unreported. TinfNFeSupl has no entry because it writes no field.
std::vector<std::string> CamposDoModelo() {
    std::vector<std::string> campos;
    for (auto* tabela : {&TInfNFe::Campos, &TIde::Campos, &TRefNF::Campos, &TRefNFP::Campos, &TRefECF::Campos,
                         &TNFrefCollectionItem::Campos, &TEmit::Campos, &TenderEmit::Campos, &TAvulsa::Campos,
                         &TDest::Campos, &TenderDest::Campos, &TRetirada::Campos, &TEntrega::Campos,
                         &TautXMLCollectionItem::Campos, &TDetCollectionItem::Campos, &TProd::Campos,
                         &TveicProd::Campos, &TComb::Campos, &TCIDE::Campos, &Tencerrante::Campos,
                         &TDICollectionItem::Campos, &TAdiCollectionItem::Campos, &TRastroCollectionItem::Campos,
                         &TmedCollectionItem::Campos, &TarmaCollectionItem::Campos, &TNVECollectionItem::Campos,
                         &TdetExportCollectionItem::Campos, &TImposto::Campos, &TICMS::Campos, &TIPI::Campos,
                         &TII::Campos, &TPIS::Campos, &TPISST::Campos, &TCOFINS::Campos, &TCOFINSST::Campos,
                         &TISSQN::Campos, &TICMSUFDest::Campos, &TICMSTot::Campos, &TISSQNtot::Campos,
                         &TretTrib::Campos, &TTransp::Campos, &TTransporta::Campos, &TretTransp::Campos,
                         &TveicTransp::Campos, &TreboqueCollectionItem::Campos, &TVolCollectionItem::Campos,
                         &TLacresCollectionItem::Campos, &TFat::Campos, &TDupCollectionItem::Campos,
                         &TpagCollection::Campos, &TpagCollectionItem::Campos, &TInfAdic::Campos,
                         &TobsContCollectionItem::Campos, &TobsFiscoCollectionItem::Campos,
                         &TprocRefCollectionItem::Campos, &TExporta::Campos, &TCompra::Campos, &TCana::Campos,
                         &TForDiaCollectionItem::Campos, &TDeducCollectionItem::Campos, &TinfRespTec::Campos,
                         &TinfIntermed::Campos})
        tabela(campos);
    return campos;
}

}  // namespace tipado

// --- TNFe --------------------------------------------------------------------------------

TNFe::TNFe() {
    // These setters write into the current document at once, so a TNFe can be built only after a
    // document is current and has an open note.
    finfNFe->SetFVersao(0);
    fEmit->EnderEmit().SetFxPais("BRASIL");
    fEmit->EnderEmit().SetFcPais(1058);
    fDest->EnderDest().SetFxPais("BRASIL");
    fDest->EnderDest().SetFcPais(1058);
}

// C++ would destroy the members in reverse order; the explicit resets keep destruction in
// declaration order, so a new group needs its line here too.
TNFe::~TNFe() {
    finfNFe.reset();
    fIde.reset();
    fEmit.reset();
    fAvulsa.reset();
    fDest.reset();
    fRetirada.reset();
    fEntrega.reset();
    fautXML.reset();
    fDet.reset();
    fTotal.reset();
    fCobr.reset();
    fpag.reset();
    fTransp.reset();
    fInfAdic.reset();
    fexporta.reset();
    fcompra.reset();
    fcana.reset();
    finfNFeSupl.reset();
    finfRespTec.reset();
    finfIntermed.reset();
}

// Copies group by group through each group's own Assign, so this note keeps its own objects,
// whereas most group setters would share the given one. The values written land in the current
// document, so the receiving note should be the one added last.
void TNFe::Assign(const TNFe& Source) {
    finfNFe->Assign(Source.infNFe());
    fIde->Assign(Source.Ide());
    fEmit->Assign(Source.Emit());
    fAvulsa->Assign(Source.Avulsa());
    fDest->Assign(Source.Dest());
    fRetirada->Assign(Source.Retirada());
    fEntrega->Assign(Source.Entrega());
    fautXML->Assign(Source.autXML());
    fDet->Assign(Source.Det());
    fTotal->Assign(Source.Total());
    fTransp->Assign(Source.Transp());
    fCobr->Assign(Source.Cobr());
    fpag->Assign(Source.pag());
    fInfAdic->Assign(Source.InfAdic());
    fexporta->Assign(Source.exporta());
    fcompra->Assign(Source.compra());
    fcana->Assign(Source.cana());
    finfNFeSupl->Assign(Source.infNFeSupl());
    finfRespTec->Assign(Source.infRespTec());
    finfIntermed->Assign(Source.infIntermed());
}

// --- NotaFiscal --------------------------------------------------------------------------

namespace {

// Relies on TVersaoEsquema listing the versions in ascending order. It tests the process-wide
// value, which may come from another component than the one owning the note.
void ValidaVersaoEsquema() {
    if (vVersaoEsquema < pl_009)
        throw EzebNFeVersaoEsquemaException(
            "Versão Esquema inválido. Configure a versão na propriedade VersaoEsquema com valor pl_009 ou superior.",
            vDiretorioLogErro);
}

// The component's constructor sets no dictionary path, so the host must supply one before the
// first note is added.
std::string GetXmlDicionario() {
    if (vXmlDicionario.empty() || !FileExists(vXmlDicionario))
        throw EzebDataSetFileNotFoundException(
            "Xml Dicionário inválido. Configure o caminho do dicionário na propriedade XmlDicionario.",
            vDiretorioLogErro);
    return vXmlDicionario;
}

}  // namespace

NotaFiscal::NotaFiscal(TNotasFiscais& /*Collection*/) : fDocumento(std::make_unique<TzebNFeDataSets>()) {
    TzebNFeDataSets* const anterior = vNFeDataSets;
    // Made current before the steps below because TNFe's constructor already writes fields;
    // Incluir must also come first, so those defaults have a record to go into.
    vNFeDataSets = fDocumento.get();
    try {
        ValidaVersaoEsquema();
        fDocumento->SetVersaoEsquema(vVersaoEsquema);
        fDocumento->SetXMLDicionario(GetXmlDicionario());
        fDocumento->Incluir();
        fNFe = std::make_unique<TNFe>();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the pointer is put back here;
        // otherwise it would keep the address of the document about to be freed.
        vNFeDataSets = anterior;
        throw;
    }
}

NotaFiscal::~NotaFiscal() {
    // Cleared only if this note is the current one, so deleting an older note leaves the newest
    // usable. The previous document is not restored: after the current note goes, no document is
    // current until another note is added.
    if (vNFeDataSets == fDocumento.get()) vNFeDataSets = nullptr;
    fDocumento.reset();
    fNFe.reset();
}

std::string NotaFiscal::GerarXML() {
    // Salvar must run first, as the batch text holds saved notes only. A second call saves again,
    // so its text is longer than the first.
    fDocumento->Salvar();
    return fDocumento->LoteNFe().Text();
}

// --- TNotasFiscais -----------------------------------------------------------------------

TNotasFiscais::~TNotasFiscais() { Clear(); }

NotaFiscal& TNotasFiscais::Add() { return Insert(Count()); }

NotaFiscal& TNotasFiscais::Insert(int Index) {
    // Index may equal Count, which appends: with 2 notes, 0 to 2 are accepted and 3 is an error.
    if (Index < 0 || Index > Count()) tipado::ErroIndice(Index, Count());
    // Built before the list is touched, so a failing constructor leaves the collection as it was.
    // The new note becomes current wherever it is inserted, even at index 0. The list holds
    // pointers, so references to other notes survive the insertion.
    auto nota = std::make_unique<NotaFiscal>(*this);
    return **fNotas.insert(fNotas.begin() + Index, std::move(nota));
}

NotaFiscal& TNotasFiscais::GetItem(int Index) const {
    if (Index < 0 || Index >= Count()) tipado::ErroIndice(Index, Count());
    return *fNotas[Index];
}

void TNotasFiscais::SetItem(int Index, const NotaFiscal& /*Value*/) {
    // Called only for its range check, so a bad index is reported ahead of the refusal to copy.
    GetItem(Index);
    throw EAbstractCallError("NotaFiscal não pode ser copiada.");
}

void TNotasFiscais::Delete(int Index) {
    GetItem(Index);
    // Later notes move down one index, but references to them stay valid.
    fNotas.erase(fNotas.begin() + Index);
}

void TNotasFiscais::Clear() {
    // Resetting from the front fixes the destruction order, which vector's clear alone does not
    // guarantee.
    for (auto& nota : fNotas) nota.reset();
    fNotas.clear();
}

std::string TNotasFiscais::GerarXml() {
    std::string xml;
    for (auto& nota : fNotas) xml += nota->GerarXML();
    return xml;
}

// --- TzebNFeDataSetsTipado ---------------------------------------------------------------

TzebNFeDataSetsTipado::TzebNFeDataSetsTipado(void* /*AOwner*/)
    : fNotasFiscais(std::make_shared<TNotasFiscais>(this)) {
    // Creating a component changes the settings of the whole process. If component A chose pl_009k
    // and B is then created, new notes of A use pl_009, although A's VersaoEsquema still returns
    // pl_009k.
    SetFVersaoEsquema(pl_009);
    SetFFusoHorario("-03:00");
}

TzebNFeDataSetsTipado::~TzebNFeDataSetsTipado() = default;

void TzebNFeDataSetsTipado::SetCampo(const std::string& aCampo, const std::string& aValor) {
    tipado::EscreveCampo(aCampo.c_str(), aValor);
}

void TzebNFeDataSetsTipado::SetNotasFiscais(std::shared_ptr<TNotasFiscais> value) {
    if (!value) tipado::ErroGrupoNulo("NotasFiscais");
    // The old list is destroyed with its notes if nobody else holds it; if the current note was
    // among them, no document stays current.
    fNotasFiscais = std::move(value);
}

// The member serves the getter and the global serves the notes. A note takes the version when it
// is created, so a later change here does not reach existing documents.
void TzebNFeDataSetsTipado::SetFVersaoEsquema(TVersaoEsquema value) {
    fVersaoEsquema = value;
    vVersaoEsquema = value;
}

void TzebNFeDataSetsTipado::SetFXmlDicionario(const std::string& value) {
    fXmlDicionario = value;
    vXmlDicionario = value;
}

void TzebNFeDataSetsTipado::SetFFusoHorario(const std::string& value) {
    fFusoHorario = value;
    vFusoHorario = value;
}

void TzebNFeDataSetsTipado::SetFDiretorioLogErro(const std::string& value) {
    fDiretorioLogErro = value;
    vDiretorioLogErro = value;
}

}  // namespace zeb
