<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>DisplayFormatters</name>
    <message>
        <source>%1 days left</source>
        <translation>%1 jours restants</translation>
    </message>
    <message>
        <source>%1 hours left</source>
        <translation>%1 heures restantes</translation>
    </message>
    <message>
        <source>1 hour left</source>
        <translation>1 heure restante</translation>
    </message>
    <message>
        <source>%1 minutes left</source>
        <translation>%1 minutes restantes</translation>
    </message>
    <message>
        <source>1 minute left</source>
        <translation>1 minute restante</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>expirée</translation>
    </message>
    <message>
        <source>less than a minute left</source>
        <translation>moins d&apos;une minute restante</translation>
    </message>
    <message>
        <source>The password strength could not be evaluated. Please contact us.</source>
        <translation>La force du mot de passe n&apos;a pas pu être évaluée. Veuillez nous contacter.</translation>
    </message>
    <message>
        <source>Robust and unique, it&apos;s perfect!</source>
        <translation>Robuste et unique, c&apos;est parfait !</translation>
    </message>
    <message>
        <source>Somewhat weak but no reused. Think about changing it.</source>
        <translation>Assez faible mais non réutilisé. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Somewhat weak and reused %1 times. Think about changing it.</source>
        <translation>Assez faible et réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Think about changing it.</source>
        <translation>Robuste mais réutilisé %1 fois. Pensez à le changer.</translation>
    </message>
    <message>
        <source>Very weak (but unique). Change it urgently!</source>
        <translation>Très faible (mais unique). À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Very weak and reused %1 times. Change it urgently!</source>
        <translation>Très faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Somewhat weak but reused %1 times. Change it urgently!</source>
        <translation>Assez faible et réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>Robust but reused %1 times. Change it urgently!</source>
        <translation>Robuste mais réutilisé %1 fois. À changer d&apos;urgence&#xa0;!</translation>
    </message>
    <message>
        <source>a moment ago</source>
        <translation>il y a un instant</translation>
    </message>
    <message>
        <source>a minute ago</source>
        <translation>il y a une minute</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>il y a %1 minutes</translation>
    </message>
    <message>
        <source>about an hour ago</source>
        <translation>il y a environ une heure</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>il y a %1 heures</translation>
    </message>
    <message>
        <source>a day ago</source>
        <translation>il y a un jour</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>il y a %1 jours</translation>
    </message>
    <message>
        <source>about a month ago</source>
        <translation>il y a environ un mois</translation>
    </message>
    <message>
        <source>%1 months ago</source>
        <translation>il y a %1 mois</translation>
    </message>
    <message>
        <source>about a year ago</source>
        <translation>il y a environ un an</translation>
    </message>
    <message>
        <source>%1 years ago</source>
        <translation>il y a %1 ans</translation>
    </message>
</context>
<context>
    <name>ExceptionMessages</name>
    <message>
        <source>The server encountered an internal error.</source>
        <translation>Le serveur a produit une erreur interne.</translation>
    </message>
    <message>
        <source>The server request timed out.</source>
        <translation>Le serveur a mis trop de temps à répondre.</translation>
    </message>
    <message>
        <source>Your app is not up to date.</source>
        <translation>Votre application n&apos;est pas à jour.</translation>
    </message>
    <message>
        <source>No data backup for this contact.</source>
        <translation>Aucune sauvegarde de données pour ce contact.</translation>
    </message>
    <message>
        <source>Cannot decrypt backup data. Please contact our support.</source>
        <translation>Impossible de déchiffrer la sauvegarde de données. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No master password backup for this contact.</source>
        <translation>Aucune sauvegarde de mot de passe maître pour ce contact.</translation>
    </message>
    <message>
        <source>Biometry not configured.</source>
        <translation>Biométrie non configurée.</translation>
    </message>
    <message>
        <source>Failed to decrypt data using biometry.</source>
        <translation>Erreur de déchiffrement des données avec la biométrie.</translation>
    </message>
    <message>
        <source>Successfully decrypted data but it is corrupted.</source>
        <translation>Les données ont été déchiffrées mais sont corrompues.</translation>
    </message>
    <message>
        <source>Biometric authentication cancelled.</source>
        <translation>Authentification biométrique annulée.</translation>
    </message>
    <message>
        <source>Biometric authentication failed.</source>
        <translation>L&apos;authentification biométrique a échoué.</translation>
    </message>
    <message>
        <source>Biometric authentication failed and has been temporarily disabled by the system.</source>
        <translation>L&apos;authentification biométrique a échoué et a été temporairement désactivée par le système.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled because a security update is required on your system.</source>
        <translation>L&apos;authentification biométrique est désactivée parce qu&apos;une mise à jour de sécurité est requise sur votre système.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because it is being used on another app.</source>
        <translation>L&apos;authentification biométrique a échoué car elle est utilisée par une autre application.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the device is missing.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;appareil est manquant.</translation>
    </message>
    <message>
        <source>Biometric authentication failed because the user is no longer enrolled.</source>
        <translation>L&apos;authentification biométrique a échoué car l&apos;utilisateur n&apos;est plus enrôlé.</translation>
    </message>
    <message>
        <source>Biometric authentication is disabled by system policy.</source>
        <translation>L&apos;authentification biométrique est désactivée par la politique du système.</translation>
    </message>
    <message>
        <source>Cannot setup biometry if master password is not set.</source>
        <translation>Impossible de configurer la biométrie si le mot de passe principal n&apos;est pas défini.</translation>
    </message>
    <message>
        <source>The format of the encrypted data was not the expected one. Please update your application.</source>
        <translation>Le format des données cryptées n&apos;était pas celui attendu. Veuillez mettre à jour votre application.</translation>
    </message>
    <message>
        <source>CSV file is empty.</source>
        <translation>Le fichier CSV est vide.</translation>
    </message>
    <message>
        <source>This is not a standard KeePass XML export file.</source>
        <translation>Ceci n&apos;est pas un fichier d&apos;export XML KeePass standard.</translation>
    </message>
    <message>
        <source>Cannot read the data storage folder (type 3). Please contact our support.</source>
        <translation>Impossible d&apos;accéder au dossier de stockage des données (type 3). Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>Tessaly PRO route not found.</source>
        <translation>Une route Tessaly PRO n&apos;a pas été trouvée.</translation>
    </message>
    <message>
        <source>Unauthorized email address.</source>
        <translation>Adresse email non autorisée.</translation>
    </message>
    <message>
        <source>User has been deactivated.</source>
        <translation>L&apos;utilisateur a été désactivé.</translation>
    </message>
    <message>
        <source>You are not authorized to use your PRO vault on this platform.</source>
        <translation>Vous n&apos;êtes pas autorisés à utiliser votre coffre-fort PRO sur cette plateforme.</translation>
    </message>
    <message>
        <source>Your device was revoked.</source>
        <translation>Votre appareil a été révoqué.</translation>
    </message>
    <message>
        <source>Your device was deactivated by an administrator.</source>
        <translation>Votre appareil a été désactivé par un administrateur.</translation>
    </message>
    <message>
        <source>Your email address has changed.</source>
        <translation>Votre adresse électronique a changé.</translation>
    </message>
    <message>
        <source>Pending authorization.</source>
        <translation>Autorisation en attente</translation>
    </message>
    <message>
        <source>Waiting for an administrator authorization.</source>
        <translation>En attente d&apos;autorisation d&apos;un administrateur.</translation>
    </message>
    <message>
        <source>Wrong validation code.</source>
        <translation>Code de validation erroné</translation>
    </message>
    <message>
        <source>Your code has expired.</source>
        <translation>Votre code a expiré.</translation>
    </message>
    <message>
        <source>The device authentication has failed (this error does not come from the password you typed).</source>
        <translation>L&apos;authentification d&apos;appareil a échouée (cette erreur ne vient pas du mot de passe que vous avez saisi).</translation>
    </message>
    <message>
        <source>The data is obsolete.</source>
        <translation>Les données sont obsolètes.</translation>
    </message>
    <message>
        <source>Your admin needs to authorize your password reset request.</source>
        <translation>Votre administrateur doit autoriser votre demande de réinitialisation de mot de passe.</translation>
    </message>
    <message>
        <source>The password reset request was not found on the server.</source>
        <translation>La demande de réinitialisation de mot de passe n&apos;a pas été trouvée sur le serveur.</translation>
    </message>
    <message>
        <source>Wrong code.</source>
        <translation>Code erroné.</translation>
    </message>
    <message>
        <source>Code expired.</source>
        <translation>Code expiré.</translation>
    </message>
    <message>
        <source>The password backup cannot be decrypted on this device. Try again from another of your devices, or contact your administrator.</source>
        <translation>La sauvegarde du mot de passe ne peut pas être déchiffrée sur cet appareil. Essayez depuis un autre de vos appareils, ou contactez votre administrateur.</translation>
    </message>
    <message>
        <source>You are the last owner of this shared vault.</source>
        <translation>Vous êtes le dernier propriétaire de ce coffre-fort partagé.</translation>
    </message>
    <message>
        <source>This operation is forbidden when offline to avoid inconsistencies.</source>
        <translation>Cette opération est interdite hors ligne pour éviter des incohérences.</translation>
    </message>
    <message>
        <source>The contact has been revoked.</source>
        <translation>Le contact a été révoqué.</translation>
    </message>
    <message>
        <source>Contact invitation is still pending.</source>
        <translation>L&apos;invitation du contact est encore en attente.</translation>
    </message>
    <message>
        <source>Your access to this shared vault has been revoked.</source>
        <translation>Votre accès à ce coffre-fort partagé a été révoqué.</translation>
    </message>
    <message>
        <source>The shared vault was not found on server.</source>
        <translation>Le coffre-fort partagé n&apos;a pas été trouvé sur le serveur.</translation>
    </message>
    <message>
        <source>You cannot be a trusted contact for yourself.</source>
        <translation>Vous ne pouvez pas être un contact de confiance pour vous-même.</translation>
    </message>
    <message>
        <source>This invitation has been cancelled.</source>
        <translation>Cette invitation a été annulée.</translation>
    </message>
    <message>
        <source>Incomplete synchronisation.</source>
        <translation>Synchronisation incomplète.</translation>
    </message>
    <message>
        <source>Wrong master password.</source>
        <translation>Mot de passe maître erroné</translation>
    </message>
    <message>
        <source>Your data cannot be decrypted, it might be corrupted. Please contact our support.</source>
        <translation>Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support.</translation>
    </message>
    <message>
        <source>No data for this vault.</source>
        <translation>Aucune donnée pour ce coffre-fort.</translation>
    </message>
    <message>
        <source>This vault is locked.</source>
        <translation>Ce coffre-fort est verrouillé.</translation>
    </message>
    <message>
        <source>Cannot decrypt data.</source>
        <translation>Impossible de déchiffrer les données.</translation>
    </message>
    <message>
        <source>Your vault misses a technical id, please unlock it again.</source>
        <translation>Il manque un identifiant technique dans votre coffre-fort, veuillez le déverrouiller à nouveau.</translation>
    </message>
    <message>
        <source>Cannot move a shared folder to another shared folder</source>
        <translation>Impossible de déplacer un dossier partagé dans un autre dossier partagé</translation>
    </message>
    <message>
        <source>A folder containing a shared folder cannot be shared.</source>
        <translation>Un dossier contenant un dossier partagé ne peut pas être partagé.</translation>
    </message>
    <message>
        <source>The password was not set because your data backup could not be updated (maybe an internet connection error).</source>
        <translation>Le mot de passe n&apos;a pas été configuré car votre sauvegarde de données n&apos;a pas pu être mise-à-jour (peut-être un problème de connexion internet).</translation>
    </message>
    <message>
        <source>Incorrect code (first part)</source>
        <translation>Code incorrect (première partie)</translation>
    </message>
    <message>
        <source>Invalid code</source>
        <translation>Code erroné</translation>
    </message>
    <message>
        <source>Expired code</source>
        <translation>Code expiré</translation>
    </message>
    <message>
        <source>This code has already been consumed</source>
        <translation>Ce code a déjà été consommé</translation>
    </message>
    <message>
        <source>An error occured.</source>
        <translation>Une erreur est survenue</translation>
    </message>
    <message>
        <source>Your vault&apos;s email address does not match the SSO identifier you used.</source>
        <translation>L&apos;adresse email de votre coffre-fort ne correspond pas à l&apos;identifiant SSO que vous avez utilisé.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has already been activated on another device.</source>
        <translation>La procédure de récupération de secours a déjà été activée sur un autre appareil.</translation>
    </message>
    <message>
        <source>The fallback recovery procedure has not been configured for your vault.</source>
        <translation>La procédure de récupération de secours n&apos;a pas été configurée pour votre coffre-fort.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Sharing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de partage a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>POTENTIAL HACK ATTEMPT! Signing public key was changed on the server.</source>
        <translation>PROBABLE TENTATIVE DE HACK&#xa0;! La clé publique de signature a été changée sur le serveur.</translation>
    </message>
    <message>
        <source>You have already approved or refused this change.</source>
        <translation>Vous avez déjà accepté ou refusé ce changement.</translation>
    </message>
    <message>
        <source>Security alert: The fallback protocole configuration seems to have been corrupted!</source>
        <translation>Alerte de sécurité&#xa0;: La configuration du protocole de secours semble avoir été corrompue&#xa0;!</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <translation>Erreur réseau&#xa0;: %1</translation>
    </message>
    <message>
        <source>Biometric authentication failed: %1</source>
        <translation>L&apos;authentification biométrique a échoué : %1</translation>
    </message>
    <message>
        <source>Connection refused by partner: error %1.</source>
        <translation>Connexion refusée par le partenaire&#xa0;: erreur %1.</translation>
    </message>
    <message>
        <source>Wrong CSV format: %1</source>
        <translation>Format CSV incorrect : %1</translation>
    </message>
    <message>
        <source>This file cannot be imported: %1</source>
        <translation>Ce fichier ne peut pas être importé : %1</translation>
    </message>
    <message>
        <source>Too many failed attempts. Please try again in %1s.</source>
        <translation>Trop de tentatives échouées. Veuillez réessayer dans %1s.</translation>
    </message>
    <message>
        <source>Unable to decrypt shared vault %1.</source>
        <translation>Impossible de déchiffrer le coffre-fort partagé %1.</translation>
    </message>
    <message>
        <source>Error on the shared vault %1. An unauthorized person may be trying to access it.</source>
        <translation>Erreur sur le coffre-fort partagé %1. Une personne non-autorisée tente peut-être d&apos;y accéder.</translation>
    </message>
    <message>
        <source>Some objects sent by %1 could not be decrypted</source>
        <translation>Certains objets envoyés par %1 n&apos;ont pas pu être déchiffrés.</translation>
    </message>
    <message>
        <source>HttpTransportException: %1 request to %2 threw %3</source>
        <translation>HttpTransportException: La requête %1 à %2 a lancé l&apos;erreur %3</translation>
    </message>
    <message>
        <source>Error opening %1</source>
        <translation>Erreur d&apos;ouverture de %1</translation>
    </message>
</context>
<context>
    <name>SharedTexts</name>
    <message>
        <source>Verifying %1...</source>
        <translation>Vérification de %1...</translation>
    </message>
</context>
<context>
    <name>TessalyNotifications</name>
    <message>
        <source>Could not copy content to clipboard.</source>
        <translation>La copie dans le presse-papier a échoué.</translation>
    </message>
</context>
<context>
    <name>tessaly::AddFieldButton</name>
    <message>
        <source>Add a field</source>
        <translation>Ajouter un champ</translation>
    </message>
</context>
<context>
    <name>tessaly::ClipboardButton</name>
    <message>
        <source>Copy %1</source>
        <translation>Copier le %1</translation>
    </message>
    <message>
        <source>%1 copied to clipboard</source>
        <translation>%1 copié dans le presse-papier</translation>
    </message>
</context>
<context>
    <name>tessaly::ObscureTextButton</name>
    <message>
        <source>Show %1</source>
        <translation>Montrer le %1</translation>
    </message>
    <message>
        <source>Hide %1</source>
        <translation>Cacher le %1</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Consulter</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Cacher</translation>
    </message>
</context>
</TS>
