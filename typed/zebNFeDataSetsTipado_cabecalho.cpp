/*
 * Copies the groups that contain other objects. Values go through their setters, so a copy also
 * writes to the current document, and splitting a table in two lets the inner group be copied at
 * its place between the fields.
 */
#include "typed/zebNFeDataSetsTipado_cabecalho.h"

namespace zeb {

void TNFrefCollectionItem::Assign(const TNFrefCollectionItem& Source) {
    CopiaValores(Source);
    fRefNF->Assign(Source.RefNF());
    fRefNFP->Assign(Source.RefNFP());
    fRefECF->Assign(Source.RefECF());
}

void TIde::Assign(const TIde& Source) {
    ZEB_TIPADO_TIDE_1(ZEB_TIPADO_COPIA)
    fNFref->Assign(Source.NFref());
    ZEB_TIPADO_TIDE_2(ZEB_TIPADO_COPIA)
}

void TEmit::Assign(const TEmit& Source) {
    ZEB_TIPADO_TEMIT_1(ZEB_TIPADO_COPIA)
    fEnderEmit->Assign(Source.EnderEmit());
    ZEB_TIPADO_TEMIT_2(ZEB_TIPADO_COPIA)
}

void TDest::Assign(const TDest& Source) {
    ZEB_TIPADO_TDEST_1(ZEB_TIPADO_COPIA)
    fEnderDest->Assign(Source.EnderDest());
    ZEB_TIPADO_TDEST_2(ZEB_TIPADO_COPIA)
}

}  // namespace zeb
