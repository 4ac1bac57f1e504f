// The native engine of a desktop intercom client. docs/api.md gives the order of calls and the meaning of the numbers.

/** A switch or a result. Only 1 means "on". */
export type Flag = 0 | 1;
/** Bit 28 set: a channel keyset. Clear: a matrix key, `(region << 16) + number`. 0x1001000C is the reply key. */
export type GlobalKey = number;
/** Capture, playback or both. */
export type AudioDirection = 0 | 1 | 2;
/** None, Talk, Listen, TalknListen, Call, Event1, Event2, RMK. */
export type KeyType = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7;
/** Leave, listen, talk and listen, talk only. */
export type ConferenceStatus = 0 | 1 | 2 | 3;

// ---- Life cycle ----

/** Starts the engine, once per process. `text` is an {@link EngineEvent} as JSON. `onCompleted` follows `stop`. */
export function start(
  onEvent: (type: number, text: string) => void,
  onCompleted: (error: null, result: 'Completed') => void,
): void;
/** Stops the engine for good, and lets Node exit. */
export function stop(): void;
export function version(): [major: number, minor: number, patch: number];

// ---- Log-on ----

/** Queues a log-on; events tell the outcome. `hardwareType` is 4, a matrix, by default; an RK interface is 0, 3 or 6. */
export function logon(
  server: string,
  user: string,
  password: string,
  port: number,
  networkType?: number,
  hardwareType?: number,
): 1;
export function logoff(): 0;
/** 0: matrix keys. 1 or 2: channel keysets. 4: both. Resets the keys and the role. */
export function setAppMode(mode: number): 0;
/** What a matrix is told about this panel. */
export function setPanelInfo(softwareVersion: string, osVersion: string, platformType: string): null;

/** `request` is an {@link RkRequest} as JSON. The callback keeps Node alive until `stop`. */
export function rkAuthenticateRequestRegisterCb(onRequest: (request: string) => void): true;
/** `answer` is an {@link RkAnswer} as JSON, due within 20 s of the request. */
export function setRKAuthenticationRequestResult(answer: string): 0;
/** Has the RK callback called with the text "Json Data". */
export function testRkAuthenticate(): void;

// ---- Keys ----

/** `index` matters for a matrix key: 0 makes a pair of buttons, any other a reply button. 0 if the key exists. */
export function createKey(index: number, key: GlobalKey): Flag;
/** `state`: 0 releases, 1 presses, 2 presses and releases, any other presses twice and releases. */
export function updateKey(key: GlobalKey, action: number, state: number): 0;
/** `reason` is for the log. */
export function resetAllKeysets(applyPriority?: boolean | null, reason?: string): 0;
export function resetAllKeysets(reason: string): 0;
export function getKeyVolume(key: GlobalKey): number;
/** 10000 is full volume. Channel keysets only. */
export function setKeyVolume(key: GlobalKey, volume: number): 0;
/** With `withLockFlag`, bit 7 says that the role has locked the priority. */
export function getKeyPriority(key: GlobalKey, withLockFlag: boolean): number;
/** 0 if the priority is locked, or the key is no channel keyset. */
export function setKeyPriority(key: GlobalKey, priority: number): Flag;
export function getIntercomType(key: GlobalKey): number;
export function getIntercomState(key: GlobalKey, indicator: number): number;
export function getIntercomFlashRate(key: GlobalKey, indicator: number): number;
export function getIntercomFlashing(key: GlobalKey): Flag;
export function isKeyOnline(key: GlobalKey): boolean;
/** The level of those who talk in a channel keyset's conference. */
export function getKeyAudioLevel(key: GlobalKey): number;

// ---- Roles and conferences ----

/** `role` is a {@link Role} as JSON. Call `setAppMode` first. */
export function setRole(roleId: number, role: string, fromServer?: boolean): Flag;
export function requestConferences(): null;
export function updateConference(conferenceId: number, status: ConferenceStatus): null;
export function setVolumeOnConference(conferenceId: number, volume: number): null;

// ---- Audio ----

/** These three return a {@link DeviceList} as JSON. */
export function getAudioDevices(): string;
export function getAudioCaptureList(): string;
export function getAudioPlaybackList(): string;
/** These four return -1 when there is no such device. A choice takes effect when streaming next starts. */
export function setAudioCaptureDeviceByName(name: string): 0 | -1;
export function setAudioCaptureDeviceByIndex(id: number): 0 | -1;
export function setAudioPlaybackDeviceByName(name: string): 0 | -1;
export function setAudioPlaybackDeviceByIndex(id: number): 0 | -1;
export function getAudioCaptureDevice(): number;
export function getAudioPlaybackDevice(): number;
export function setAudioCaptureMuteState(muted: Flag): 0;
export function setAudioPlaybackMuteState(muted: Flag): 0;
export function getAudioCaptureMuteState(): Flag;
export function getAudioPlaybackMuteState(): Flag;
/** The mean magnitude of the last block of 16-bit samples; 0 while muted. */
export function getAudioCaptureEnergy(): number;
export function getAudioPlaybackEnergy(): number;
export function setAudioEchoCancel(on: Flag): 0;
export function setAudioSilenceSuppression(on: Flag): 0;
export function startAudioStreaming(direction: AudioDirection): null;
export function stopAudioStreaming(direction: AudioDirection): null;

// ---- Settings ----

/** Goes on with the settings in `file`, in place of ./iclient.ini. */
export function setConfigPath(file: string): null;
export function setConfigValue(section: string, name: string, value: string): null;

// ---- The JSON texts ----

/** Tell events apart by `event`: several share a type number. */
export type EngineEvent =
  | { event: 'OnLine'; server: number; ivp: string }
  | { event: 'DataReady'; isReady: boolean; disconnectReason: number }
  | { event: 'Conference'; name: string; cid: number }
  | { event: 'ConfStatusUpdate'; cid: number; perm: number }
  | { event: 'MdxText'; gKey: GlobalKey; text: string }
  | { event: 'MdxIndicator'; gKey: GlobalKey; ind: number; value: number; rate: number }
  | { event: 'MdxCall'; called: boolean }
  | { event: 'MdxAuthenticationFailed'; error: number; retry: Flag }
  | { event: 'SessionDisconnectionRequest'; reason: string }
  | {
      event: 'MatrixVersionRequest';
      mMajor: number;
      mMinor: number;
      mRevision: number;
      mSystemMajor: number;
      mSystemMinor: number;
    }
  | { event: 'KSPanelReady' }
  | {
      event: 'KSUpdate';
      gKey: GlobalKey;
      keyType0: KeyType;
      keyType1: KeyType;
      keyType2: KeyType;
      keyType3: KeyType;
      text: string;
    }
  | { event: 'KSIndicator'; gKey: GlobalKey; ind: number }
  | { event: 'KSReply'; gTopKey: GlobalKey; topState: number; leftState: number; rightState: number }
  | { event: 'AudioHandlerError'; code: number }
  | { event: 'ZTIDUsernameRequest'; username: string };

export interface DeviceList {
  capture?: { id: number; name: string }[];
  playback?: { id: number; name: string }[];
}

export interface Role {
  type: 'RK-TVN';
  settings: {
    keysets: {
      /** The first names the conference: ".../connections/17". */
      connections: { res: string }[];
      keys: {
        keyIndex: 0 | 1 | 2 | 3;
        type: 'None' | 'Talk' | 'Listen' | 'TalknListen' | 'Call' | 'Event1' | 'Event2' | 'RMK';
      }[];
      keysetIndex?: number;
      isAutoListen?: boolean;
      priority?: number;
    }[];
  };
}

export interface RkRequest {
  host: string;
  port: number;
  username: string;
  password: string;
  encSupport: { types: number[] };
}

export type RkAnswer =
  | { ok: false; ecode?: number }
  | {
      ok: true;
      token: string;
      username?: string;
      id?: number;
      codec?: number;
      encConfig?: { mode?: Flag; keys?: string[] };
    };
