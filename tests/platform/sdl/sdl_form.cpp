/*
 * Creates the test Form around a FormLoop on its own resources and SDL port, and sends each Run's
 * fatal errors to the reporter passed in for that run.
 */
#include "platform/sdl/sdl_form.h"

namespace twilk::testing {

Result<std::unique_ptr<Form>> Form::Create(const FormDescription& description) {
  // Built with new rather than std::make_unique because the constructor is private.
  std::unique_ptr<Form> form(new Form);
  auto loop = FormLoop::Open(description, form->resources_, form->port_);
  if (!loop.ok()) return loop.error();
  form->loop_ = std::move(loop.value());
  return form;
}

int Form::Run(const ClickHandler& on_click, FatalErrorReporter& reporter) {
  reporter_.reporter = &reporter;
  const int status = loop_->Run(on_click);
  reporter_.reporter = nullptr;
  return status;
}

}  // namespace twilk::testing
