/*
 * Checks that the endpoint passes each request on to the connection with the matching token, with
 * its arguments in order. A spy connection overrides the handlers and writes each call into one
 * string. The same requests are made for three tokens, and the string must hold them once, so a
 * request that is lost, doubled, misrouted or mixed up with a similar one shows.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "datalink/data_endpoint.h"

namespace {

using Text = const std::string&;

/// Writes down the session requests that take several arguments, or that look alike.
struct Spy : CDataConnection {
    using CDataConnection::CDataConnection;

    // Writes the name, each value after a space and a closing semicolon, so Note("role", 2) adds
    // "role 2;". Enums must be cast to int first.
    template <class... Values>
    void Note(const char* request, const Values&... values) {
        calls << request;
        ((calls << ' ' << values), ...);
        calls << ';';
    }

    void OnSelectPartition(int id) override { Note("partition", id); }
    void OnSelectRole(int id) override { Note("role", id); }
    void OnChangeParticipantRole(int id) override { Note("change role", id); }
    void OnSetConfUpdate(const Presence::ConferenceKey& key, unsigned status) override { Note("conf", key.id, status); }
    void OnModifyContact(int user, unsigned group, ModifType kind) override { Note("contact", user, group, int(kind)); }
    // Both overloads write "contact"; the number or the name of the contact tells which one was
    // called.
    void OnModifyContact(Text contact, ModifType kind) override { Note("contact", contact, int(kind)); }
    void OnSetStatus(Presence::clienttype_t type, int status, int inputs, int outputs) override {
        Note("status", int(type), status, inputs, outputs);
    }
    void OnSendChatMsg(const Presence::ParticipantKey& key, Text user, Text message, std::uint64_t to) override {
        Note("chat", key.id, user, message, to);
    }
    void OnModifyPassword(Text first, Text second) override { Note("password", first, second); }
    void OnGetContacts() override { Note("contacts"); }
    void OnGetContactGroups() override { Note("groups"); }
    void OnGetChannelContacts() override { Note("channel contacts"); }
    void OnAddChannelToConfiguration(unsigned id, int port, int direction, int connect, Text extra) override {
        Note("add", id, port, direction, connect, extra);
    }
    void OnDeleteChannelFromConfiguration(unsigned id, int port, int direction, Text extra) override {
        Note("delete", id, port, direction, extra);
    }

    std::ostringstream calls;
};

TEST(DataEndPoint, HandsARequestToTheConnectionOfItsTokenAlone) {
    CDataEndPoint endpoint;
    const auto spy = std::make_shared<Spy>(endpoint, 7);
    endpoint.AddConnection(spy);
    // Token 6 has a plain connection and token 8 has none, so requests for either must leave the
    // spy untouched.
    endpoint.AddConnection(std::make_shared<CDataConnection>(endpoint, 6));
    for (const DataToken token : {6, 7, 8}) {
        endpoint.SelectPartition(token, 1);
        endpoint.SelectRole(token, 2);
        endpoint.ChangeParticipantRole(token, 3);
        // The status arrives as unsigned, so -1 is written as 4294967295.
        endpoint.SetConfUpdate(token, Presence::ConferenceKey{4}, -1);
        endpoint.ModifyContact(token, 5, 6, CDataConnection::ModifType::Remove);
        endpoint.ModifyContact(token, "bo", CDataConnection::ModifType::Add);
        // Neighbouring arguments differ in value here and below, so two that change places would
        // show in the text.
        endpoint.SetStatus(token, Presence::clienttype_t::User, 4, 2, 3);
        endpoint.SendChatMsg(token, Presence::ParticipantKey{9}, "me", "hi", 10);
        endpoint.ModifyPassword(token, "old", "new");
        endpoint.GetContacts(token);
        endpoint.GetContactGroups(token);
        endpoint.GetChannelContacts(token);
        endpoint.AddChannelToConfiguration(token, 1, 2, 3, 4, "x");
        endpoint.DeleteChannelFromConfiguration(token, 1, 2, 3, "y");
    }
    // Comparing the whole string also proves the order of the calls and that nothing came in for
    // the other tokens.
    EXPECT_EQ(spy->calls.str(),
              "partition 1;role 2;change role 3;conf 4 4294967295;contact 5 6 1;contact bo 0;status 1 4 2 3;"
              "chat 9 me hi 10;password old new;contacts;groups;channel contacts;add 1 2 3 4 x;delete 1 2 3 y;");
}

}  // namespace
