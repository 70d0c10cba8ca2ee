#pragma once
// Extension of the animator, found on the animator's object at initialisation and run in phase 1,
// phase 2 and after the frame.

namespace Zuv {

class IZuvExtension {
 public:
  virtual ~IZuvExtension() = default;
  // Run in a phase only while true.
  virtual bool IsEnabled() const = 0;
  // Read once, at initialisation (after Initialize), to sort the extension into the phase lists;
  // an extension may be in several.
  virtual bool DoUpdatePhase1() const = 0;
  virtual bool DoUpdatePhase2() const = 0;
  virtual bool DoUpdatePost() const = 0;
  // Once, at initialisation.
  virtual void Initialize() = 0;
  virtual void UpdatePhase1() = 0;
  virtual void UpdatePhase2() = 0;
  virtual void UpdatePost() = 0;
  // Not called by the animator.
  virtual void Terminate() = 0;
};

}  // namespace Zuv
