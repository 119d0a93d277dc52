// Entry points kept for programs written against the full printer family.
// They accept any arguments, with or without a port, and do nothing.
#include "quenda.h"

int ImprimeBitmap(char* /*szFileName*/, int /*mode*/) { return 0; }

int ImprimeBmpEspecial(char* /*szFileName*/, int /*xScale*/, int /*yScale*/, int /*angle*/) { return 0; }

int AjustaLarguraPapel(int /*width*/) { return 0; }

int SelecionaQualidadeImpressao(int /*qualidade*/) { return 0; }

int SelectDithering(int /*type*/) { return 0; }
