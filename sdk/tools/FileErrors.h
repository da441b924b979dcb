// The errors of whole-file reading and writing. Their class names are what the failure events
// report ("FireMgr_ReadFile_Failed_FileNotFoundError").
#pragma once

#include <stdexcept>
#include <string>

namespace VelSDK::Tools {

class IoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class FileNotFoundError : public IoError {
  public:
    using IoError::IoError;
};
class DirectoryNotFoundError : public IoError {
  public:
    using IoError::IoError;
};
class AccessDeniedError : public IoError {
  public:
    using IoError::IoError;
};
class InvalidPathError : public IoError {
  public:
    using IoError::IoError;
};

}  // namespace VelSDK::Tools
