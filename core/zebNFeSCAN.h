#pragma once
// TzebNFeSCAN: the main component working in the national contingency environment (SCAN).
// Notes leave with a series from 900 to 999 and emission type 3, and go to the services of
// section "AN" of the server list; templates come from the version folder's "AN" folder; the
// layouts 3.10 and 4.00 are refused; the configuration lives in section "SCAN".
#include <string>

#include "core/zebNFe.h"

namespace zeb {

class TzebNFeSCAN : public TzebNFe {
public:
    explicit TzebNFeSCAN(void* aOwner = nullptr);

    std::string ClassName() const override { return "TzebNFeSCAN"; }

    const std::string& Serie() const { return FSerie; }
    void SetSerie(const std::string& v) { FSerie = v; }
    const std::string& TpEmis() const { return FTpEmis; }
    void SetTpEmis(const std::string& v) { FTpEmis = v; }

    // vm50a and vm60 are refused and change nothing.
    void SetVersaoManual(TVersaoManual Value) override;
    std::string GetTemplateFolder() override;

    void LoadConfig(const std::string& aConfigFile) override;
    void LoadConfig(TCustomIniFile* aIniContent) override;
    void SaveConfig(const std::string& aConfigFile) override;
    void SaveConfig(TCustomIniFile* aIniContent) override;

    // The snapshot points at section "AN"; its LocalCode stays the component's UF's.
    void UpdateNFeData() override;
    // The events component's web-service UF becomes "AN".
    void AtualizaDadosNFeEventos() override;
    // The note's own series, emission type, access key and check digit become the
    // contingency ones, then the main component's preparation.
    void PrepararXMLAssinar(std::string& aNota) override;

protected:
    void CarregarConfiguracoes() override;
    void SalvarConfiguracoes() override;
    void ChecarVersaoManual(TVersaoManual Value) override;

private:
    std::string FSerie;
    std::string FTpEmis;
};

}  // namespace zeb
