#pragma once

class CouponAdminService;
class SocialShareService;
class ToastCenter;
namespace platform {
class Clipboard;
class Clock;
class DeploymentSettings;
}  // namespace platform

// What the coupon screens are drawn over: the coupon writes, the clock the dates are told
// against, the public host of the links, the clipboard, the toasts and the share service.
struct CouponUiContext {
    CouponAdminService& service;
    const platform::Clock& clock;
    const platform::DeploymentSettings& settings;
    platform::Clipboard& clipboard;
    ToastCenter& toasts;
    SocialShareService& share;
};
