#!/usr/bin/python3
# A second SNMPv3 engine beside net-snmp, for the end-to-end tests: pysnmp
# (Debian's python3-pysnmp4) as an agent that answers GetRequests of one
# user, or as the sender of one SNMPv3 trap or inform. Loopback only.
#
#   pysnmp_v3_peer.py agent PORT PHRASES USER LEVEL AUTH PRIV
#       answers on 127.0.0.1:PORT until it is stopped; prints "ready" once
#       it listens
#   pysnmp_v3_peer.py trap|inform PORT PHRASES USER LEVEL AUTH PRIV SPECIFIC OID...
#       sends the agent enterprise's notification SPECIFIC naming each OID;
#       an inform ends with status 0 only when its Response came
#
# AUTH and PRIV are net-snmp's names (MD5, SHA, SHA-256, ..., DES, AES,
# AES-192, AES-256; "-" for none). The passphrases are the lines of the
# file PHRASES (auth, then priv), never on the command line.
import sys

from pysnmp.carrier.asyncore.dgram import udp
from pysnmp.entity import config, engine
from pysnmp.entity.rfc3413 import cmdrsp, context
from pysnmp.hlapi import (ContextData, NotificationType, ObjectIdentity, ObjectType,
                          SnmpEngine, UdpTransportTarget, UsmUserData, sendNotification)
from pysnmp.proto import rfc1902

ENTERPRISE = "1.3.6.1.4.1.476.1.42.3.3"

AUTH = {
    "-": config.usmNoAuthProtocol,
    "MD5": config.usmHMACMD5AuthProtocol,
    "SHA": config.usmHMACSHAAuthProtocol,
    "SHA-224": config.usmHMAC128SHA224AuthProtocol,
    "SHA-256": config.usmHMAC192SHA256AuthProtocol,
    "SHA-384": config.usmHMAC256SHA384AuthProtocol,
    "SHA-512": config.usmHMAC384SHA512AuthProtocol,
}
# net-snmp's AES-192 and AES-256 extend the key as Blumenthal's draft does.
PRIV = {
    "-": config.usmNoPrivProtocol,
    "DES": config.usmDESPrivProtocol,
    "AES": config.usmAesCfb128Protocol,
    "AES-192": config.usmAesBlumenthalCfb192Protocol,
    "AES-256": config.usmAesBlumenthalCfb256Protocol,
}


def user_settings(path, args):
    user, level, auth, priv = args
    with open(path, encoding="utf-8") as file:
        phrases = [line.rstrip("\n") for line in file.readlines()] + ["", ""]
    auth_key = phrases[0] if level != "noAuthNoPriv" else None
    priv_key = phrases[1] if level == "authPriv" else None
    return (user, AUTH[auth if auth_key else "-"], auth_key, PRIV[priv if priv_key else "-"],
            priv_key, level)


def run_agent(port, settings):
    user, auth, auth_key, priv, priv_key, level = settings
    snmp = engine.SnmpEngine()
    config.addTransport(snmp, udp.domainName,
                        udp.UdpTransport().openServerMode(("127.0.0.1", port)))
    config.addV3User(snmp, user, auth, auth_key, priv, priv_key)
    sec = {"noAuthNoPriv": "noAuthNoPriv", "authNoPriv": "authNoPriv", "authPriv": "authPriv"}
    config.addVacmUser(snmp, 3, user, sec[level], (1, 3, 6), (1, 3, 6))
    cmdrsp.GetCommandResponder(snmp, context.SnmpContext(snmp))
    snmp.transportDispatcher.jobStarted(1)
    print("ready", flush=True)
    snmp.transportDispatcher.runDispatcher()


def send(kind, port, settings, specific, oids):
    user, auth, auth_key, priv, priv_key, _ = settings
    binds = [ObjectType(ObjectIdentity(oid), rfc1902.ObjectIdentifier(oid)) for oid in oids]
    notification = NotificationType(ObjectIdentity(ENTERPRISE + ".0." + specific)).addVarBinds(
        *binds)
    error, status, _, _ = next(
        sendNotification(SnmpEngine(), UsmUserData(user, auth_key, priv_key, auth, priv),
                         UdpTransportTarget(("127.0.0.1", port), timeout=2, retries=1),
                         ContextData(), kind, notification))
    if error or status:
        print(error or status, file=sys.stderr)
        return 1
    return 0


def main(argv):
    mode, port = argv[1], int(argv[2])
    settings = user_settings(argv[3], argv[4:8])
    if mode == "agent":
        run_agent(port, settings)
        return 0
    return send(mode, port, settings, argv[8], argv[9:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
