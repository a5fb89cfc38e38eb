// A delegate for host tests that writes every event it receives as one line of text
// ("update", "key 1 432", "mouse 4 0 10 20"), with optional hooks run inside events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/game.h"

class RecordingDelegate : public VoGameDelegate {
 public:
    std::vector<std::string> events;
    std::function<void()> onUpdate;  // run inside UpdateGame, after it is recorded
    std::function<void()> onRender;  // run inside RenderGame, after it is recorded
    std::function<void(int, int)> onKey;

    void StartGame() override { events.push_back("start"); }
    void SuspendGame() override { events.push_back("suspend"); }
    void ResumeGame() override { events.push_back("resume"); }
    void UpdateGame() override {
        events.push_back("update");
        if (onUpdate) onUpdate();
    }
    void RenderGame() override {
        events.push_back("render");
        if (onRender) onRender();
    }
    void KeyEvent(int event, int data) override {
        events.push_back("key " + std::to_string(event) + " " + std::to_string(data));
        if (onKey) onKey(event, data);
    }
    void MouseEvent(int event, int data, float x, float y) override {
        events.push_back("mouse " + std::to_string(event) + " " + std::to_string(data) + " " +
                         std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    }
    void TouchEvent(int event, int data, float, float) override {
        events.push_back("touch " + std::to_string(event) + " " + std::to_string(data));
    }
    void MotionEvent(int event, int, float, float, float) override {
        events.push_back("motion " + std::to_string(event));
    }
    void DiscardGraphics() override { events.push_back("discard"); }

    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& e : events) n += e == name;
        return n;
    }
    // Updates between consecutive renders: {updates after render 1, after render 2, ...}.
    std::vector<int> UpdatesPerRender() const {
        std::vector<int> out;
        for (const std::string& e : events) {
            if (e == "render") out.push_back(0);
            else if (e == "update" && !out.empty()) ++out.back();
        }
        return out;
    }
    // Only the events that start with prefix ("key", "mouse").
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }
};
