#pragma once

#include "FakeSite.h"
#include "attachments/AttachmentField.h"
#include "platform/ui/ViewController.h"
#include "support/FieldViewsFixture.h"

#include <memory>

// An attachment field's row on screen, signed in to the fake site, with a host screen for
// the uploaders that send its files.
class AttachmentSiteFixture : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        ASSERT_GT(site.start(), 0);
        signInTo(QString::fromStdString(site.url()));
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        field = place(std::make_shared<AttachmentField>(settings));
        host = new platform::ViewController;
    }

    void TearDown() override
    {
        delete host;
        site.stop();
        FieldViewsFixture::TearDown();
    }

    testsite::FakeSite site;
    std::shared_ptr<AttachmentField> field;
    platform::ViewController *host = nullptr;
};
