/*
 * Holds the single instantiation of the shared fractal code for this action.
 */
#include "MandelbrotAction.h"

#include "platform/ClassRegistry.h"

template class FractalAction<MandelbrotAction>;

OV_REGISTER_CLASS(MandelbrotAction, Action)

