/*
 * Ties each wrapper to the shared file manager, with an empty default name.
 */
#include "kit/HVFileWrapper.h"

#include "kit/HVFileManager.h"

HVFileWrapper::HVFileWrapper() : manager(&HVFileManager::defaultManager()) {}

HVFileWrapper::~HVFileWrapper() = default;

std::string HVFileWrapper::name() const { return std::string(); }
