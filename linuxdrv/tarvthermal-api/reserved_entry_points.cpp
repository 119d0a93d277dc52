// Entry points kept for programs written against the full printer family.
// They accept any arguments, with or without a port, and do nothing.
#include "quenda.h"
#include "result_codes.h"

int ImprimeBitmap(char* /*szFileName*/, int /*mode*/) { return quenda::kNotDone; }

int ImprimeBmpEspecial(char* /*szFileName*/, int /*xScale*/, int /*yScale*/, int /*angle*/) {
    return quenda::kNotDone;
}

int AjustaLarguraPapel(int /*width*/) { return quenda::kNotDone; }

int SelecionaQualidadeImpressao(int /*qualidade*/) { return quenda::kNotDone; }

int SelectDithering(int /*type*/) { return quenda::kNotDone; }
