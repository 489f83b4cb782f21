/*
 * Derives the version's operations table from that of version 4.0 by replacing the server-list key
 * of each row; envelopes, actions and answer handling stay the same.
 */
#include "core/zebNFE30Intf.h"

#include <map>
#include <vector>

#include "core/zebNFE40Intf.h"

namespace zeb {

namespace {

// The server-list names of the services; everything else is as in version 4.0.
const std::map<TNFeServico, const char*> kChaves = {
    {nsStatusDoServico, "NfeStatusServico"}, {nsCancelarNF, "NfeCancelamento"},
    {nsConsultarNF, "NfeConsulta"},          {nsInutilizarNF, "NfeInutilizacao"},
    {nsEnviarNF, "NfeRecepcao"},             {nsEnviarNFZip, "NfeRecepcao"},
    {nsConsultarRecibo, "NfeRetRecepcao"},   {nsConsultarCadastro, "CadConsulta"},
};

std::vector<TNFeChamada> Chamadas() {
    const auto& base = TzebNFE40Intf::Tabela().Chamadas;
    std::vector<TNFeChamada> chamadas(base.begin(), base.end());
    // at() throws for a service without an entry in kChaves, so a row added to the 4.0 table needs
    // a key there too.
    for (TNFeChamada& c : chamadas) c.Chave = kChaves.at(c.Servico);
    return chamadas;
}

}  // namespace

const TNFeTabelaServicos& TzebNFE30Intf::Tabela() {
    static const std::vector<TNFeChamada> chamadas = Chamadas();
    static const TNFeTabelaServicos tabela{chamadas, {}, true, nullptr};
    return tabela;
}

}  // namespace zeb
