// GlDevice: the render target and depth surface, attached to the device's
// one framebuffer when a draw or clear needs them.
#include "platform/gpu/gl/gl_device.h"

namespace tl::gpu::gl {

// Only index 0 exists, and it needs a colour surface from this device's context; the back buffer
// is exempt from the RenderTarget usage check. A new target resets the viewport to the whole
// surface with depth range 0 to 1, and marks the screen uniforms, which scale by the viewport
// size.
bool GlDevice::SetRenderTarget(int index, std::shared_ptr<Surface> surface) {
  if (index != 0) return Misuse("SetRenderTarget: only render target 0 exists");
  auto* gl = dynamic_cast<GlSurface*>(surface.get());
  if (!gl || !gl->Image()) return Misuse("SetRenderTarget: render target 0 needs a colour surface");
  if (&gl->Image()->Context() != context_.get())
    return Misuse("SetRenderTarget: the surface belongs to another device");
  if (gl != backBuffer_.get() && gl->Image()->GetUsage() != Usage::RenderTarget)
    return Misuse("SetRenderTarget: the texture was not made as a render target");
  renderTarget_ = std::static_pointer_cast<GlSurface>(std::move(surface));
  const SurfaceDesc d = renderTarget_->Desc();
  viewport_ = {0, 0, d.width, d.height, 0, 1};
  Bump(kScreenGroup);
  return true;
}

std::shared_ptr<Surface> GlDevice::GetRenderTarget(int index) const { return index == 0 ? renderTarget_ : nullptr; }

// Null removes the depth surface; otherwise the surface must carry a depth buffer.
bool GlDevice::SetDepthStencilSurface(std::shared_ptr<Surface> surface) {
  if (!surface) {
    depthSurface_.reset();
    return true;
  }
  auto* gl = dynamic_cast<GlSurface*>(surface.get());
  if (!gl || !gl->Depth()) return Misuse("SetDepthStencilSurface: the surface is not a depth surface");
  depthSurface_ = std::static_pointer_cast<GlSurface>(std::move(surface));
  return true;
}

void GlDevice::BindTarget() {
  GlStateCache& cache = context_->Cache();
  if (renderTarget_->Image()->IsWindow()) {
    // Row 0 of the window is its bottom: GL's window y runs up from there, so
    // the viewport's top row y lies at height − y − viewport height. Draws
    // that test depth never come here (LeaveWindowIfDepthIsTested).
    cache.BindDrawFramebuffer(0);
    cache.SetUpperLeftOrigin(true);
    const int height = renderTarget_->Desc().height;
    // For a 600-row window and a viewport at y 100 that is 200 rows high, GL's y is 600 − 100 −
    // 200 = 300.
    cache.Viewport(viewport_.x, height - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
    return;
  }
  cache.BindDrawFramebuffer(framebuffer_);
  cache.SetUpperLeftOrigin(false);
  // Reattaching only when the image or level changes keeps repeated draws to one target free of
  // attachment calls.
  if (attachedColor_ != renderTarget_->Image() || attachedLevel_ != renderTarget_->Level()) {
    AttachColor(renderTarget_->Image(), renderTarget_->Level());
  }
  std::shared_ptr<GlDepthBuffer> depth = depthSurface_ ? depthSurface_->Depth() : nullptr;
  // depthAttachmentKnown_ forces the attachment on the first bind, even when there is no depth
  // buffer to attach.
  if (!depthAttachmentKnown_ || attachedDepth_ != depth) {
    attachedDepth_ = depth;
    depthAttachmentKnown_ = true;
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth ? depth->Name() : 0);
  }
  // A clear recorded on the depth buffer is carried out here, once the buffer is attached, and
  // then forgotten.
  if (depth && depth->pendingClear) {
    cache.SetClearMasks(false, true);
    glClearDepth(*depth->pendingClear);
    glClear(GL_DEPTH_BUFFER_BIT);
    depth->pendingClear.reset();
  }
  cache.Viewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

// Acts only for the back buffer with a depth surface and ZEnable set. It records depth testing for
// the frame and, if the frame is still drawn into the window, moves it into a texture.
void GlDevice::LeaveWindowIfDepthIsTested() {
  if (renderTarget_ != backBuffer_ || !depthSurface_ || Render(RenderState::ZEnable) == 0) return;
  depthTestedThisFrame_ = true;
  if (renderTarget_->Image()->IsWindow()) MoveFrameOutOfWindow();
}

void GlDevice::MoveFrameOutOfWindow() {
  // The frame so far, turned upright (row 0 of the window is its bottom).
  GlStateCache& cache = context_->Cache();
  cache.BindReadFramebuffer(0);
  cache.BindDrawFramebuffer(framebuffer_);
  AttachColor(TextureBackImage(), 0);
  const int width = parameters_.width, height = parameters_.height;
  // Destination rows run from height down to 0, so the copy flips the image vertically.
  glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // From here on, the back buffer draws into textureImage_ through the framebuffer path of
  // BindTarget.
  backBuffer_->ReplaceImage(textureImage_);
  drawsIntoWindow_ = false;
}

void GlDevice::AttachColor(std::shared_ptr<GlImage> image, int level) {
  attachedColor_ = std::move(image);
  attachedLevel_ = level;
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, attachedColor_->Name(), level);
}

}  // namespace tl::gpu::gl
