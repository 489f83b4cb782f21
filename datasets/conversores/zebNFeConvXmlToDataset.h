#pragma once
// Loads the XML of one issued NF-e (an NFe or an nfeProc) back into a document, group by
// group, and copies the protocol's authorisation data into key=value lines.
//
// The note is read in three ways: a group load (every field of a group from the element of
// its tag, non-empty values only), a repeatable part load (one record of a part per element
// found) and a single-field load (the field's element, stored also when empty). Each value
// is stored through the field's setter, which escapes idempotently: entities and character
// references read from the XML are kept as they are.
//
// The plain reader finds an element only by a start tag without attributes (the NF-e default
// namespace declaration aside): an element written otherwise counts as absent. The first
// occurrence of a name in the element's text wins. The seals of a volume are read with
// their volume.
//
// A failing step frees the new document and passes its exception on: nothing half-loaded
// reaches the caller. An XML with more than one infNFe, and a value longer than its field,
// are refused with EzebNFeDataSetException.
#include <memory>
#include <string>

#include "core/zebNFeType.h"
#include "platform/runtime/zebClasses.h"

namespace zeb {

class TzebGovUtils;
class TzebNFeDataSets;
class TXmlDataSetNFe;

class TzebNFeConvXmlToDataset {
public:
    // aUtils runs the XPath queries; it is not owned and must outlive the loader.
    explicit TzebNFeConvXmlToDataset(TzebGovUtils& aUtils);
    virtual ~TzebNFeConvXmlToDataset();
    TzebNFeConvXmlToDataset(const TzebNFeConvXmlToDataset&) = delete;
    TzebNFeConvXmlToDataset& operator=(const TzebNFeConvXmlToDataset&) = delete;

    // Loads Xml into a new document, saved once (its infNFe in LoteNFe); the caller owns it.
    std::unique_ptr<TzebNFeDataSets> ConvertDataset();

    // The setters of XmlDicionario, VersaoEsquema and UsarDatasetExportacao also pass the
    // value on to the loader's own document.
    const std::string& XmlDicionario() const { return FXmlDicionario; }
    void SetXmlDicionario(const std::string& value);
    TVersaoEsquema VersaoEsquema() const { return FVersaoEsquema; }
    void SetVersaoEsquema(TVersaoEsquema value);
    bool UsarDatasetExportacao() const { return fUsarDatasetExportacao; }
    void SetUsarDatasetExportacao(bool value);
    const std::string& Xml() const { return FXml; }
    void SetXml(const std::string& value) { FXml = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetDiretorioLogErro(const std::string& value) { fDiretorioLogErro = value; }
    // "tpAmb=...", "verAplic=...", ... of the last load: eight lines, empty values without
    // a protocol.
    TStringList& DadosAutorizacao() { return *fDadosAutorizacao; }
    // Replaces the held list; the loader frees the given one.
    void SetDadosAutorizacao(std::unique_ptr<TStringList> value);
    // Stored only; it changes nothing in the load.
    void SetXmlDestinatario(bool value) { fXmlDestinatario = value; }

protected:
    // The group-by-group load of the open document; a descendant may replace it.
    virtual void ConvertParts();

    // Group load: the fields of aDataSet from the element aTag of aSource, or of the whole
    // XML when aSource is null; an element that is absent leaves the group unchanged.
    void ConvertXmlEmDataSet(TXmlDataSetNFe& aDataSet, const std::string& aTag,
                             const std::string* aSource = nullptr);
    void ConvertXmlEmDataSet(const std::string& aGroup, const std::string& aTag,
                             const std::string* aSource = nullptr);
    // Repeatable part load: one record of aPart per element aTag of aSource (or the XML).
    void ConvertXmlEmPartDataSet(const std::string& aTag, const std::string& aPart,
                                 const std::string* aSource = nullptr);
    // Single-field load: the field's element in aSource, stored also when empty.
    void AddValueField(const std::string& aField, const std::string& aSource);
    // Stores a value in a field, refusing one longer than the field.
    void Armazenar(const std::string& aField, const std::string& aValue);

    TzebNFeDataSets& Documento() { return *DS; }

private:
    void ConvertNFRef();
    void ConvertItens();
    void ConvertItem(const std::string& aDet);
    void ConvertTotais();
    void ConvertTransporte();
    void ConvertInfAdic();
    void ConvertCana();
    void ConvertCobranca();
    void ConvertPagamentos();
    // One record of aPart per element aTag: its attribute and its one child value.
    void ConvertPartComAtributo(const std::string& aTag, const std::string& aPart,
                                const std::string& aAtributo, const std::string& aCampoAtributo,
                                const std::string& aCampoValor);
    void DadosDeAutorizacao();
    // Markup of the first element of that local name in the XML; "" when there is none.
    std::string GetNodeXml(const std::string& aTag);
    // The markup of every element of that local name in the text, in document order.
    TStringList Nos(const std::string& aTag, const std::string& aXml, bool aComNamespace);
    std::string Atributo(const std::string& aXml, const std::string& aNome);
    void ArmazenarEm(TXmlDataSetNFe& aDataSet, const std::string& aField,
                     const std::string& aElemento, const std::string& aValue);
    // "1.10", "2.00", "3.10" or "4.00" of the document's schema version.
    std::string Layout() const;
    bool Desde(TVersaoEsquema aVersao) const { return FVersaoEsquema >= aVersao; }

    TzebGovUtils* FUtils;
    TVersaoEsquema FVersaoEsquema = pl_009k;
    std::unique_ptr<TStringList> fDadosAutorizacao;
    std::string fDiretorioLogErro;
    bool fUsarDatasetExportacao = false;
    bool fXmlDestinatario = false;
    // The loader's own document, current outside a load.
    std::unique_ptr<TzebNFeDataSets> fProprio;
    // The current document: the one being loaded during ConvertDataset.
    TzebNFeDataSets* DS = nullptr;
    std::string FXml;
    std::string FXmlDicionario;
};

}  // namespace zeb
