#pragma once
// The CL-e's print driver and its print data. TzebCLeDadosImpressao fills two in-memory
// datasets from the sent enviCLe and the authority's answer: "Dados" (one record per CL-e)
// and "DadosChaves" (one record per access key). TzebCLeImpressao sets the report engine's
// print settings from key=value parameter lines, hands it both datasets and asks it to
// print, preview, edit or export; the datasets are emptied after every operation.
#include <memory>
#include <string>

#include "cle/zebCLeException.h"
#include "platform/nucleo/zebDataSet2.h"

namespace zeb {

class TzebVelkor;
class TzebGovUtils;

namespace zebCLeException {
ZEB_CLE_EXCEPTION(EzebCleReportException, EzebCLeException);
}  // namespace zebCLeException
using zebCLeException::EzebCleReportException;

class TzebCLeDadosImpressao {
public:
    TzebCLeDadosImpressao();
    virtual ~TzebCLeDadosImpressao();
    TzebCLeDadosImpressao(const TzebCLeDadosImpressao&) = delete;
    TzebCLeDadosImpressao& operator=(const TzebCLeDadosImpressao&) = delete;

    TDataSource* DataSource() { return &FDataSource; }             // of "Dados"
    TDataSource* DataSourceChave() { return &FDataSourceChave; }   // of "DadosChaves"
    const std::string& xmlEnv() const { return FxmlEnv; }
    void SetxmlEnv(const std::string& v) { FxmlEnv = v; }
    const std::string& xmlRet() const { return FxmlRet; }
    void SetxmlRet(const std::string& v) { FxmlRet = v; }
    const std::string& ChaveCLe() const { return FChaveCLe; }

    // Empties both datasets and fills them from xmlEnv and xmlRet.
    virtual void PopulaDataSet();

protected:
    virtual void SetChaveCLe(const std::string& aValue);
    // The element aTag cut out of aTxt as text ("<aTag>value</aTag>"); aTratar has no effect.
    virtual std::string ObterValueTagTratado(const std::string& aTag, const std::string& aTxt, bool aTratar);
    virtual void ObterDadosTransportador(const std::string& aXml);
    virtual void ObterDados(const std::string& aXml);
    virtual void ObterDadosVeiculo(const std::string& aXml);
    virtual void ObterModalidade(const std::string& aXml);
    virtual void LimparDataSet();
    virtual void DatasetCreateFields();

    TzebGovUtils& GetGovUtils();

private:
    void SetCampo(const char* aCampo, const std::string& aValor);
    void AdicionarChaves(const std::string& aXml);

    std::unique_ptr<TzebGovUtils> FUtils;
    TzebDataSet FDados, FDadosChaves;
    TDataSource FDataSource, FDataSourceChave;
    std::string FxmlEnv, FxmlRet, FChaveCLe;
};

class TzebCLeImpressao {
public:
    TzebCLeImpressao();
    virtual ~TzebCLeImpressao();
    TzebCLeImpressao(const TzebCLeImpressao&) = delete;
    TzebCLeImpressao& operator=(const TzebCLeImpressao&) = delete;

    // The print settings' parameter lines; a failed read raises EzebCleCheckParams.
    std::string Params();
    void SetParams(const std::string& value);
    // The enviCLe to print (kept in the print settings) and its answer.
    std::string XML();
    void SetXML(const std::string& value);
    const std::string& XMLRet() const { return FXMLRet; }
    void SetXMLRet(const std::string& value) { FXMLRet = value; }
    TzebCLeDadosImpressao& Dados() { return *FDados; }

    // Each raises zebCLeException::EzebException with the cause's message; the datasets
    // are then kept as they were.
    void Imprimir();
    void Visualizar();
    void Editar();
    void Exportar();

protected:
    virtual void LoadParams();
    virtual void PopulaDataSet();
    virtual void ClearDataSet();
    TzebVelkor& GetGov();
    TzebGovUtils& GetGovUtils();

private:
    void Executar(void (TzebVelkor::*aOperacao)());

    std::unique_ptr<TzebVelkor> FGov;
    std::unique_ptr<TzebGovUtils> FUtils;
    std::unique_ptr<TzebCLeDadosImpressao> FDados;
    std::string FXMLRet;
};

}  // namespace zeb
