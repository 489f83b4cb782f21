#pragma once
// The typed document model: a host fills a layout 4.00 note through plain objects with
// typed properties; every setter writes its value into the field of the current document
// (a TzebNFeDataSets that each NotaFiscal creates and makes current).
//
// Fill one note completely before adding the next: the objects of every note write into
// the current document, which is the one of the note added last. The settings and the
// current document are process-wide; use the model from one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "typed/zebNFeDataSetsTipado_base.h"
#include "typed/zebNFeDataSetsTipado_cabecalho.h"
#include "typed/zebNFeDataSetsTipado_fechamento.h"
#include "typed/zebNFeDataSetsTipado_grupos.h"
#include "typed/zebNFeDataSetsTipado_itens.h"

namespace zeb {

class TzebNFeDataSets;

// --- The note's own groups -------------------------------------------------------------

#define ZEB_TIPADO_TINFNFE(P)                                                               \
    P(std::string, ID, Texto, "id_A03", SetFID)                                             \
    P(double, Versao, Decimal2_2, "versao_A02", SetFVersao)

class TInfNFe {
    ZEB_TIPADO_PROPRIEDADES(TInfNFe, ZEB_TIPADO_TINFNFE)
    ZEB_TIPADO_ASSIGN_DA_TABELA(TInfNFe)
};

// Kept in the object only: nothing is written into the document.
class TinfNFeSupl {
public:
    const std::string& qrCode() const { return fqrCode; }
    void SetFqrCode(const std::string& value) { fqrCode = value; }
    const std::string& urlChave() const { return furlChave; }
    void SetFurlChave(const std::string& value) { furlChave = value; }
    void Assign(const TinfNFeSupl& Source) {
        fqrCode = Source.fqrCode;
        furlChave = Source.furlChave;
    }

private:
    std::string fqrCode;
    std::string furlChave;
};

// --- The note ----------------------------------------------------------------------------

// The root of a note: one object per top-level group, created and destroyed in the
// order of the members below. The constructor writes the defaults "0.00" (layout
// version) and the country "BRASIL"/1058 of issuer and recipient. Writing a group property
// stores the given object (shared with whoever else holds it), except Det (a list copy)
// and pag (its Assign); nothing is written. Creating the payments writes the change "0.00".
class TNFe {
public:
    TNFe();
    ~TNFe();
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    void Assign(const TNFe& Source);

    ZEB_TIPADO_REFERENCIA(TInfNFe, infNFe, SetFinfNFe)
    ZEB_TIPADO_REFERENCIA(TIde, Ide, SetFIde)
    ZEB_TIPADO_REFERENCIA(TEmit, Emit, SetFEmit)
    ZEB_TIPADO_REFERENCIA(TAvulsa, Avulsa, SetFAvulsa)
    ZEB_TIPADO_REFERENCIA(TDest, Dest, SetFDest)
    ZEB_TIPADO_REFERENCIA(TRetirada, Retirada, SetFRetirada)
    ZEB_TIPADO_REFERENCIA(TEntrega, Entrega, SetFEntrega)
    ZEB_TIPADO_REFERENCIA(TautXMLCollection, autXML, SetautXML)
    ZEB_TIPADO_COPIADO(TDetCollection, Det, SetDet)  // a list copy
    ZEB_TIPADO_REFERENCIA(TTotal, Total, SetFTotal)
    ZEB_TIPADO_REFERENCIA(TCobr, Cobr, SetFCobr)
    ZEB_TIPADO_COPIADO(TpagCollection, pag, Setpag)  // copies the change only
    ZEB_TIPADO_REFERENCIA(TTransp, Transp, SetFTransp)
    ZEB_TIPADO_REFERENCIA(TInfAdic, InfAdic, SetFInfAdic)
    ZEB_TIPADO_REFERENCIA(TExporta, exporta, SetFexporta)
    ZEB_TIPADO_REFERENCIA(TCompra, compra, SetFcompra)
    ZEB_TIPADO_REFERENCIA(TCana, cana, SetFcana)
    ZEB_TIPADO_REFERENCIA(TinfNFeSupl, infNFeSupl, SetFinfNFeSupl)
    ZEB_TIPADO_REFERENCIA(TinfRespTec, infRespTec, SetFinfRespTec)
    ZEB_TIPADO_REFERENCIA(TinfIntermed, infIntermed, SetFinfIntermed)
};

class TNotasFiscais;

// A note of the collection: its own document, made current when the note is created
// (and no longer current once the note is destroyed), and its TNFe.
class NotaFiscal {
public:
    // Checks the schema version (pl_009 or later) and the dictionary path, creates the
    // document, builds its groups and opens a note. On failure the document that was
    // current before stays current.
    explicit NotaFiscal(TNotasFiscais& Collection);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    // Saves the note's document and returns its batch text: every saved note's infNFe,
    // each followed by CR LF (each call saves and appends again).
    std::string GerarXML();
    TNFe& NFe() const { return *fNFe; }
    // The note's datasets component.
    TzebNFeDataSets& Documento() const { return *fDocumento; }

private:
    std::unique_ptr<TzebNFeDataSets> fDocumento;
    std::unique_ptr<TNFe> fNFe;
};

class TzebNFeDataSetsTipado;

class TNotasFiscais {
public:
    explicit TNotasFiscais(TzebNFeDataSetsTipado* AOwner = nullptr) : fOwner(AOwner) {}
    // Destroys the notes in collection order.
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    NotaFiscal& GetItem(int Index) const;
    // Notes cannot be copied: EAbstractCallError, nothing changes.
    void SetItem(int Index, const NotaFiscal& Value);
    int Count() const { return static_cast<int>(fNotas.size()); }
    void Delete(int Index);
    void Clear();
    // Every note's GerarXML, in collection order.
    std::string GerarXml();
    TzebNFeDataSetsTipado* Owner() const { return fOwner; }

private:
    std::vector<std::unique_ptr<NotaFiscal>> fNotas;
    TzebNFeDataSetsTipado* fOwner;
};

// The component: its settings go to the unit's globals (the last values set win for every
// component of the process).
class TzebNFeDataSetsTipado {
public:
    explicit TzebNFeDataSetsTipado(void* AOwner = nullptr);
    ~TzebNFeDataSetsTipado();
    TzebNFeDataSetsTipado(const TzebNFeDataSetsTipado&) = delete;
    TzebNFeDataSetsTipado& operator=(const TzebNFeDataSetsTipado&) = delete;

    // Writes the text into the field of that name of the current document.
    void SetCampo(const std::string& aCampo, const std::string& aValor);

    TNotasFiscais& NotasFiscais() const { return *fNotasFiscais; }
    void SetNotasFiscais(std::shared_ptr<TNotasFiscais> value);
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    void SetFVersaoEsquema(TVersaoEsquema value);
    const std::string& XmlDicionario() const { return fXmlDicionario; }
    void SetFXmlDicionario(const std::string& value);
    const std::string& FusoHorario() const { return fFusoHorario; }
    void SetFFusoHorario(const std::string& value);
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    void SetFDiretorioLogErro(const std::string& value);

private:
    std::shared_ptr<TNotasFiscais> fNotasFiscais;
    TVersaoEsquema fVersaoEsquema = pl_005a;
    std::string fXmlDicionario;
    std::string fFusoHorario;
    std::string fDiretorioLogErro;
};

namespace tipado {
// Every field that the property tables of the model write.
std::vector<std::string> CamposDoModelo();
}  // namespace tipado

}  // namespace zeb
