// The forms loop on the SDL port, and the program's life on it.
#include "platform/sdl/form.h"

#include "platform/platform.h"

namespace twilk {

Result<std::unique_ptr<Form>> Form::Create(const FormDescription& description) {
  // The form is built first so the loop opens against its port_, whose address the heap keeps
  // fixed.
  std::unique_ptr<Form> form(new Form);
  auto loop = FormLoop::Open(description, form->port_);
  if (!loop.ok()) return loop.error();
  form->loop_ = std::move(loop.value());
  return form;
}

int Form::Run(const ClickHandler& on_click, FatalErrorReporter& reporter) {
  // Reachable only while the loop runs; cleared after, since the caller's reporter need not
  // outlive this call.
  reporter_.reporter = &reporter;
  const int status = loop_->Run(on_click);
  reporter_.reporter = nullptr;
  return status;
}

int RunForm(const FormDescription& description, const ClickHandler& on_click, FatalErrorReporter& reporter) {
  int status = 1;
  {
    // Scoped so the port is gone before SDL_Quit shuts down the rest of SDL.
    SdlPort port(reporter);
    status = twilk::RunForm(description, port, on_click);
  }
  SDL_Quit();
  return status;
}

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  MessageBoxReporter reporter(description.icon);
  return RunForm(description, on_click, reporter);
}

}  // namespace twilk
