#pragma once

class QString;
class QWidget;

// Applies the platform's push-button size fix to every push button below `widget` that is
// not flat, and gives every word-wrapping label a minimum width of 400 pixels and the
// height it needs at that width, so that dialogs lay out the same on every desktop.
void FixButtonSizesForUnix(QWidget* widget);

// The per-button part of FixButtonSizesForUnix: lay out by the widget's own rectangle (macOS).
void SetQtMacSizeFix(QWidget* button);

// Exchanges the positions of two buttons: their places in a shared box or grid layout, or
// their geometries when they are not laid out together. Null arguments do nothing.
void SwapQtOkCancelButtonsOnMac(QWidget* first, QWidget* second);

// Whether a program may ask for one of its windows to become the active one on the windowing
// system of that name (QGuiApplication::platformName()). Wayland compositors alone decide
// which window is active; Qt answers every request there with a warning on standard error.
bool MVQtPlatformAllowsActivation(const QString& platformName);

// QWidget::activateWindow() where the running platform lets a program ask for activation;
// elsewhere nothing, and nothing written to standard error. Null does nothing.
void MVQtActivateWindow(QWidget* window);

// Turns on Qt's high-DPI scaling (Qt::AA_EnableHighDpiScaling) and high-resolution pixmaps
// (Qt::AA_UseHighDpiPixmaps). Qt reads them when the application object is built: call before
// that; afterwards it does nothing. QT_ENABLE_HIGHDPI_SCALING=0 still turns the scaling off.
void MVQt_EnableHighDPI();
