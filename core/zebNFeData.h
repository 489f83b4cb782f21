#pragma once
// Snapshot of the main component's settings, refreshed before each operation and read
// by the template and web-service layers.
#include <string>

#include "core/zebNFeType.h"

namespace zeb {

class TIniFile;

class TNFeData {
public:
    std::string ArquivoServidoresHom;   // server list of the homologation environment
    std::string ArquivoServidoresProd;  // server list of the production environment
    // The open server list of the current environment when its file exists; owned by
    // the main component.
    TIniFile* ServersIni = nullptr;
    TAmbienteKind Ambiente = akProducao;
    std::string DiretorioLog;
    bool ValidarEsquemaAntesEnvio = false;
    bool IgnoreInvalidCertificates = false;
    int TimeOut = 0;
    std::string DiretorioEsquemas;
    std::string DiretorioTemplates;
    std::string NomeCeritificado;  // certificate name (the designed spelling)
    TVersaoManual VersaoManual = vm202a;
    std::string AmbienteStr;  // tpAmb of Ambiente: "1" or "2"
    std::string LocalCode;    // IBGE code of the state (cUF)
    std::string UF;
    std::string CNPJ;
    TModoOperacao ModoOperacao = moNormal;
};

}  // namespace zeb
