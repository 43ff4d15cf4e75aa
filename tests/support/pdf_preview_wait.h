#pragma once

// A PDF preview draws its pages on its renderer's thread. The renderer takes requests in turn,
// so once a page asked for now comes back, every page the view asked for before has too.

#include "support/wait_until.h"

#include <QPdfPageRenderer>
#include <QPdfView>
#include <QWidget>

#include <gtest/gtest.h>

inline ::testing::AssertionResult previewPagesDrawn(QWidget* root) {
    QPdfView* view = root->findChild<QPdfView*>();
    if (!view) return ::testing::AssertionFailure() << "no PDF preview shown";
    QPdfPageRenderer* renderer = view->findChild<QPdfPageRenderer*>();
    if (!renderer) return ::testing::AssertionFailure() << "the preview has no page renderer";
    bool back = false;
    quint64 asked = 0;
    const QMetaObject::Connection c = QObject::connect(
        renderer, &QPdfPageRenderer::pageRendered, view,
        [&](int, QSize, const QImage&, QPdfDocumentRenderOptions, quint64 id) { back = back || id == asked; });
    asked = renderer->requestPage(0, QSize(8, 8));
    const ::testing::AssertionResult waited = waitUntil([&] { return back; }, "the preview's pages");
    QObject::disconnect(c);
    if (waited) settlePosted();  // the view paints what came back
    return waited;
}
