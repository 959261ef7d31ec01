#pragma once
// The interface files of parameter panels. A panel's "nib" is a function
// that builds the panel's window in code and connects the owner's outlets
// (inspectorView, detailView, initialFirstResponder and the module's own
// controls); it answers the window. Modules register theirs under the file
// name, the panel's nibName() + ".nib", when they are loaded:
//   OV_REGISTER_NIB("Convolution.nib", buildConvolutionNib)
#include <functional>
#include <string>

class Interface;
class QWidget;

using InterfaceNib = std::function<QWidget*(Interface& owner)>;

void registerInterfaceNib(const std::string& fileName, InterfaceNib nib);
// The nib registered under the name; empty when there is none.
InterfaceNib interfaceNibNamed(const std::string& fileName);

#define OV_REGISTER_NIB_CAT2(a, b) a##b
#define OV_REGISTER_NIB_CAT(a, b) OV_REGISTER_NIB_CAT2(a, b)
#define OV_REGISTER_NIB(FileName, Function)                     \
  namespace {                                                   \
  const bool OV_REGISTER_NIB_CAT(ovNibRegistered_, __LINE__) = [] { \
    registerInterfaceNib(FileName, Function);                   \
    return true;                                                \
  }();                                                          \
  }
