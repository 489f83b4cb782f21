/*
 * Copies the two groups whose own values surround their sub-groups, TTransp and TCana, in an order
 * that plain CopiaValores cannot give, and opens instalment records.
 */
#include "typed/zebNFeDataSetsTipado_fechamento.h"

#include "datasets/zebNFeDataSets.h"

namespace zeb {

void tipado::AbreCobranca() { Documento().IncluirCobranca(); }

void TTransp::Assign(const TTransp& Source) {
    ZEB_TIPADO_TTRANSP_1(ZEB_TIPADO_COPIA)
    fTransporta->Assign(Source.Transporta());
    fretTransp->Assign(Source.retTransp());
    fveicTransp->Assign(Source.veicTransp());
    // Lists are taken over as copies; no VOL or REBOQUE record is opened.
    fVol->Assign(Source.Vol());
    fReboque->Assign(Source.Reboque());
    ZEB_TIPADO_TTRANSP_2(ZEB_TIPADO_COPIA)
}

void TCana::Assign(const TCana& Source) {
    ZEB_TIPADO_TCANA_1(ZEB_TIPADO_COPIA)
    ffordia->Assign(Source.fordia());
    ZEB_TIPADO_TCANA_2(ZEB_TIPADO_COPIA)
    fdeduc->Assign(Source.deduc());
    ZEB_TIPADO_TCANA_3(ZEB_TIPADO_COPIA)
}

}  // namespace zeb
