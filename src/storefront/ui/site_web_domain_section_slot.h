#pragma once

class QWidget;
class QString;

// The custom domain's place in a settings page: its card with title and a short note.
QWidget* siteWebDomainSectionSlot(const QString& noteKey);
