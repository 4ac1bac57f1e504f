'use strict';

const { Command, buildMessage, parseMessage } = require('./messages');

const SERVER_ID = 1;
const ROUTER = 0x0001_0001_0001_0000n;
const Status = { LEFT: 0, LISTEN: 1, TALK_AND_LISTEN: 2, TALK: 3 };
const BELTPACK = 11;
const ONLINE = 4;

/** Each conference has one other member. The id is above all call numbers, so it can end an IVP address too. */
const memberOf = (conferenceId) => 0x4000 + conferenceId;

/** The RK interface's side of one client's call. */
class Session {
  static Status = Status;

  /** What the client last asked for, by conference id. */
  statuses = new Map();
  volumes = new Map();
  roleId;

  #conferences;

  constructor(user, call, conferences) {
    Object.assign(this, { user, call });
    this.#conferences = conferences;
    call.on('up', () => this.#welcome());
    call.on('message', (message) => this.#onMessage(...parseMessage(message)));
    call.on('media', (frame) => {
      for (const { id, loopback } of conferences) {
        const echoed = loopback && this.statuses.get(id) === Status.TALK_AND_LISTEN;
        if (echoed) call.sendMedia({ ...frame, userId: memberOf(id) });
      }
    });
  }

  /** The other member of the conference starts or stops calling. */
  signalCall(conferenceId, calling) {
    this.#send(Command.CALL_FROM_MEMBER, { 2: { ...this.#member(conferenceId), 6: calling } });
  }

  /** The other member says `coded` over and over, as `Call.play` has it; a client that listens hears it. */
  play(conferenceId, coded) {
    const listening = () => [Status.LISTEN, Status.TALK_AND_LISTEN].includes(this.statuses.get(conferenceId));
    return this.call.play(coded, memberOf(conferenceId), listening);
  }

  get #address() {
    return ROUTER + BigInt(this.call.number);
  }

  #send(command, fields) {
    this.call.send(buildMessage(ROUTER, this.#address, command, fields));
  }

  #member(conferenceId) {
    return { 1: memberOf(conferenceId), 2: conferenceId, 3: 'Beltpack', 4: Status.TALK_AND_LISTEN, 5: BELTPACK };
  }

  #welcome() {
    this.#send(Command.AUTHENTICATED, { 2: SERVER_ID, 3: this.#address });
    for (const id of this.#conferences.map((conference) => memberOf(conference.id))) {
      this.#send(Command.CLIENT_STATUS, { 2: id, 3: BELTPACK, 4: ROUTER + BigInt(id), 5: ONLINE, 7: 'Beltpack' });
    }
  }

  #onMessage(command, first, second) {
    switch (command) {
      case Command.GET_CONFERENCES:
        this.#send(Command.CONFERENCES, { 2: this.#conferences.map(({ id, name }) => ({ 1: id, 2: name })) });
        break;
      case Command.SET_STATUS:
        this.#setStatus(first, second);
        break;
      case Command.SET_VOLUME:
        this.volumes.set(first, second);
        break;
      case Command.SET_ROLE:
        this.roleId = first;
        break;
    }
  }

  #setStatus(id, status) {
    if (!this.#conferences.some((conference) => conference.id === id)) {
      return this.#send(Command.STATUS_REFUSED, { 2: id, 3: status });
    }
    const joins = !this.statuses.get(id) && status !== Status.LEFT;
    this.statuses.set(id, status);
    this.#send(Command.STATUS_SET, { 2: id, 3: status });
    if (joins) this.#send(Command.MEMBERS, { 2: this.#member(id) });
  }
}

module.exports = { Session };
