#pragma once
// TzebNFeDPEC: the prior-declaration contingency (DPEC). The issuer declares a summary of each
// note to the national environment (MontarDPEC, AssinarDPEC, EnviarDPEC), queries the
// declaration by note key or registration (ConsultarDPEC), and prints the DANFE with the
// registration it got back. Templates and schemas lie in the version folder's "DPEC" folder;
// the server lists are the component's own ("AN": "NfeRecepcao", "NfeConsulta"); the
// configuration lives in section "DPEC".
#include <string>

#include "core/zebNFe.h"

namespace zeb {

class TzebNFeDPEC : public TzebCustomNFe {
public:
    explicit TzebNFeDPEC(void* aOwner = nullptr);

    std::string ClassName() const override { return "TzebNFeDPEC"; }

    // The base's version folder, then its "DPEC" folder (a final "/" only when it exists).
    void UpdatePathVersaoManual(std::string& aPath) override;
    // The template directory itself: no state folder.
    std::string GetTemplateFolder() override;

    void LoadConfig(const std::string& aConfigFile) override;
    void LoadConfig(TCustomIniFile* aIniContent) override;
    void SaveConfig(const std::string& aConfigFile) override;
    void SaveConfig(TCustomIniFile* aIniContent) override;

    // The infDPEC of the notes of the batch: one resNFe per note.
    std::string MontarDPEC(const std::string& aLoteNormal);
    // The declaration wrapped and signed (the infDPEC's signature).
    std::string AssinarDPEC(const std::string& aXMLDpec);
    // Validated (when switched on), logged under the lot and sent; the answer as it came.
    std::string EnviarDPEC(const std::string& aDPECAssinado, const std::string& aNumLote);
    // By note key (44 digits) or registration number (15 digits).
    std::string ConsultarDPEC(TParamConsDPEC aTpConsulta, const std::string& aParam);

    // The DANFE of declared notes with their registration ("ProtocoloDPEC", "DataHoraDPEC");
    // the document goes to the print object as given. These hide the main component's print
    // methods of the same names.
    void ImprimirDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                       const std::string& aDataHoraDPEC, const std::string& aArquivoModelo,
                       const std::string& aImpressora);
    void VisualizarDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                         const std::string& aDataHoraDPEC, const std::string& aArquivoModelo);
    void EditarModeloDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                           const std::string& aDataHoraDPEC, const std::string& aArquivoModelo);
    // An empty target exports nothing and raises nothing.
    void ExportarDanfe(const std::string& aLoteNotas, const std::string& aProtDPEC,
                       const std::string& aDataHoraDPEC, const std::string& aArquivoModelo, int aFormato,
                       const std::string& aExportarParaArquivo);
    // Notes not yet declared: fifteen zeros and "0000-00-00T00:00:00" as the registration.
    void PreverDanfe(const std::string& aLoteNotas, const std::string& aArquivoModelo);
    void CheckParamsPrint(const std::string& aProtDPEC, const std::string& aDataHoraDPEC);

    // The endpoints of section "AN" of the open server list.
    std::string GetEnviarDPECAddress();
    std::string GetConsultarDPECAddress();

protected:
    void CarregarConfiguracoes() override;
    void SalvarConfiguracoes() override;

private:
    // A template of the DPEC folder; an empty one (no DPEC text for the version) raises.
    std::string TemplateDPEC(const std::string& aNome);
    std::string EnderecoNacional(const char* aServico);
    // The print parameters of a declared note: the settings' lines, the model, the registration.
    void PrepararImpressaoDPEC(const std::string& aLoteNotas, const std::string& aProtDPEC,
                               const std::string& aDataHoraDPEC, const std::string& aArquivoModelo);
    // The parameters and the document to the print object, then the action.
    void Entregar(const std::string& aDocumento, void (TzebNFeDanfe::*aAcao)());
};

}  // namespace zeb
