// Small trees for the mix-description tests: built by hand, catalogued where the test needs it, and taken
// down at the end with the catalog.
#pragma once

#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_reference.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/recall/mix_description/tree/mix_descr_ptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mixer::test {

// An object that counts how often a walk looks below it or a change of the timeline ids reaches it.
class WalkedObject : public CMixDescrObject
{
public:
    WalkedObject(const char* name, int& walked) : CMixDescrObject(name), m_walked(walked) {}
    using CMixDescrObject::GetSubtree;
    CMixDescrNode* GetSubtree(bool own) const override
    {
        ++m_walked;
        return CMixDescrObject::GetSubtree(own);
    }
    CMixDescrNode& SetTlids(std::uint32_t tlid, std::uint32_t old) override
    {
        ++m_walked;
        return CMixDescrObject::SetTlids(tlid, old);
    }
    CMixDescrNode& ResetTlids(std::uint32_t old, std::uint32_t tlid) override
    {
        ++m_walked;
        return CMixDescrObject::ResetTlids(old, tlid);
    }

private:
    int& m_walked;
};

class MixDescrTest : public testing::Test
{
protected:
    void SetUp() override { CMixDescrNode::ResetCatalog(); }
    void TearDown() override
    {
        for (CMixDescrNode* root : m_owned) {
            CMixDescrNode::DeleteTree(root);
        }
        CMixDescrNode::ResetCatalog();
    }

    // The root is deleted at the end of the test.
    template <typename Node>
    Node* Own(Node* root)
    {
        m_owned.push_back(root);
        return root;
    }

    static CMixDescrObject* Object(CMixDescrNode* parent, const char* name)
    {
        auto* object = new CMixDescrObject(name);
        parent->AppendToSubtree(object);
        return object;
    }

    static CMixDescrTrackBinary* Leaf(CMixDescrNode* parent, const char* name, std::uint32_t offset = 0,
                                      std::uint32_t length = 1)
    {
        auto* leaf = new CMixDescrTrackBinary(offset, length, name);
        parent->AppendToSubtree(leaf);
        return leaf;
    }

    // The names that a walk from the cursor stops at, the cursor's own first.
    static std::vector<std::string> Walk(CMixDescrPtr cursor)
    {
        std::vector<std::string> names;
        for (; *cursor != nullptr; ++cursor) {
            names.emplace_back((*cursor)->GetName());
        }
        return names;
    }

    // Below `top`, `layers` objects that count into `walked`, each with two references ("LEFT", "RIGHT") to
    // the next: a walk that follows every reference goes 2^(layers - 1) paths to the last. Returns the
    // objects, `top`'s own first.
    std::vector<CMixDescrObject*> SharedLayers(CMixDescrNode* top, int layers, int& walked)
    {
        std::vector<CMixDescrObject*> objects;
        for (int n = 0; n < layers; ++n) {
            auto* object = new WalkedObject("LAYER", walked);
            if (n == 0) {
                top->AppendToSubtree(object);
            } else {
                Own(object);
                for (const char* name : {"LEFT", "RIGHT"}) {
                    objects.back()->AppendToSubtree(new CMixDescrReference(object, name));
                }
            }
            objects.push_back(object);
        }
        return objects;
    }

private:
    std::vector<CMixDescrNode*> m_owned;
};

}  // namespace mixer::test
